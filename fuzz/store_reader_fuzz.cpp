// The bytes become a suite's store file in a temporary container; the store is then read the way
// the widget reads it, and every answer is checked against the others. What a lookup returns
// must stay in proportion to the file, however its references repeat one object: its decoded
// size is checked against a bound of the input's size (64 references to one 63 MiB string once
// decoded to 4 GB).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/foundation/property_list_reader.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace {

namespace fs = std::filesystem;
using foundation::PropertyListValue;

constexpr const char* kSuite = "group.toval";

// Made once per process; tmpfs when there is one, as every input is written to it.
const fs::path& storePath() {
  static const fs::path path = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "store-reader-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    static const fs::path root = fs::path(pattern);
    std::atexit([] { fs::remove_all(root); });
    fs::create_directories(root / kSuite / "Library/Preferences");
    foundation::UserDefaults::setContainersRoot(root);
    return root / kSuite / "Library/Preferences" / (std::string(kSuite) + ".plist");
  }();
  return path;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// Byte-for-byte, so a NaN compares equal to itself.
std::string encoded(const PropertyListValue& value) {
  return foundation::writeBinaryPropertyList(PropertyListValue::Dictionary{{"", value}});
}

// The bytes of a value's texts and data, keys included, and 8 for each node: what decoding it
// cost, counted as if nothing were shared (the writer keeps equal strings once, so its output
// would hide a repeated one).
std::size_t decodedSize(const PropertyListValue& value) {
  return 8 + std::visit(
                 [](const auto& v) -> std::size_t {
                   using V = std::decay_t<decltype(v)>;
                   if constexpr (std::is_same_v<V, std::string>) {
                     return v.size();
                   } else if constexpr (std::is_same_v<V, PropertyListValue::Data>) {
                     return v.size();
                   } else if constexpr (std::is_same_v<V, PropertyListValue::Array>) {
                     std::size_t total = 0;
                     for (const auto& element : v) total += decodedSize(element);
                     return total;
                   } else if constexpr (std::is_same_v<V, PropertyListValue::Dictionary>) {
                     std::size_t total = 0;
                     for (const auto& [key, element] : v)
                       total += key.size() + decodedSize(element);
                     return total;
                   } else {
                     return 0;
                   }
                 },
                 value.storage());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(storePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto defaults = foundation::UserDefaults::open(kSuite);
  check(defaults.has_value());  // the container exists, so any file opens

  // A lookup's budget: the file's bytes and 1 MiB more, as stored (UTF-16 texts grow by half as
  // UTF-8), and a node for each reference.
  const std::size_t bound = (std::size_t{3} << 19) + 10 * size + 8 * 1024;
  for (const char* key : {"widget_leave", "widget_att_state", "widget_att_time"}) {
    const auto object = defaults->objectForKey(key);
    const auto scalar = defaults->scalarForKey(key);
    const auto text = defaults->stringForKey(key);
    if (object) {
      (void)object->wholeInt64();
      check(decodedSize(*object) <= bound);
    }
    check(!scalar || (object && encoded(*scalar) == encoded(*object)));
    check(!text || scalar);
  }

  // Every entry listed reads the same on its own and one at a time, and the listing as a whole
  // decodes at most two lookups' worth; rewritten, the list reads back unchanged.
  const PropertyListValue::Dictionary entries = defaults->dictionaryRepresentation();
  for (const auto& [key, value] : entries) {
    const auto alone = defaults->objectForKey(key);
    check(alone && encoded(*alone) == encoded(value));
  }
  std::size_t listed = 0;
  defaults->forEachEntry([&](const std::string& key, std::optional<PropertyListValue> value,
                             foundation::PropertyListReader::Listed how) {
    listed += key.size() + (value ? decodedSize(*value) : 0);
    if (how == foundation::PropertyListReader::Listed::notDecoded) return;
    const auto alone = defaults->objectForKey(key);
    check(value.has_value() == alone.has_value());
    check(!value || encoded(*value) == encoded(*alone));
  });
  check(listed <= 2 * bound);
  const std::string rewritten = foundation::writeBinaryPropertyList(entries);
  const auto reread = foundation::PropertyListReader::open(rewritten);
  check(reread && reread->everyEntryReads());
  check(foundation::writeBinaryPropertyList(reread->readableEntries()) == rewritten);
  return 0;
}
