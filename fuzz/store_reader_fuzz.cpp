// The bytes become a suite's store file in a temporary container; the store is then read the way
// the widget reads it, and every answer is checked against the others.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(storePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto defaults = foundation::UserDefaults::open(kSuite);
  check(defaults.has_value());  // the container exists, so any file opens

  for (const char* key : {"widget_leave", "widget_att_state", "widget_att_time"}) {
    const auto object = defaults->objectForKey(key);
    const auto text = defaults->stringForKey(key);
    if (object) (void)object->wholeInt64();
    check(!text || object);
  }

  // Every entry listed reads the same on its own; rewritten, the list reads back unchanged.
  const PropertyListValue::Dictionary entries = defaults->dictionaryRepresentation();
  for (const auto& [key, value] : entries) {
    const auto alone = defaults->objectForKey(key);
    check(alone && encoded(*alone) == encoded(value));
  }
  const std::string rewritten = foundation::writeBinaryPropertyList(entries);
  const auto reread = foundation::PropertyListReader::open(rewritten);
  check(reread && reread->everyEntryReads());
  check(foundation::writeBinaryPropertyList(reread->readableEntries()) == rewritten);
  return 0;
}
