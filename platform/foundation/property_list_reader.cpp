#include "platform/foundation/property_list_reader.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>
#include <pugixml.hpp>
#include <unordered_set>
#include <vector>

namespace foundation {

// One document format: the top-level dictionary's entries by position, decoded on demand.
class PropertyListReader::Impl {
 public:
  // What one call may decode. Binary lists can point many references at one container, so a
  // small file can describe an exponentially large tree. Without shared containers a list has at
  // most one node per reference, and a reference takes at least a byte; shared strings and data
  // may repeat their bytes, within a generous multiple of the file.
  struct Budget {
    std::size_t nodes;
    std::size_t bytes;
    bool spendNode() {
      if (nodes == 0) return false;
      --nodes;
      return true;
    }
    bool spendBytes(std::size_t count) {
      if (count > bytes) return false;
      bytes -= count;
      return true;
    }
  };

  virtual ~Impl() = default;
  virtual std::size_t entryCount() const = 0;
  // The first entry with this key.
  virtual std::optional<std::size_t> find(std::string_view key) const = 0;
  virtual std::optional<std::string> keyAt(std::size_t index) const = 0;
  virtual std::optional<PropertyListValue> valueAt(std::size_t index, Budget& budget) const = 0;
  virtual Budget budget() const = 0;
};

namespace {

using Value = PropertyListValue;
using Budget = PropertyListReader::Impl::Budget;

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// ---- Binary: "bplist00", objects, offset table, 32-byte trailer ----

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

class BinaryDocument final : public PropertyListReader::Impl {
 public:
  static std::shared_ptr<const BinaryDocument> open(std::string bytes) {
    auto document = std::shared_ptr<BinaryDocument>(new BinaryDocument(std::move(bytes)));
    if (!document->readFrame()) return nullptr;
    return document;
  }

  std::size_t entryCount() const override { return entryCount_; }

  std::optional<std::size_t> find(std::string_view key) const override {
    // A high byte makes a stored ASCII key malformed, so such a query matches only UTF-16 keys.
    const bool ascii = std::none_of(key.begin(), key.end(), [](char c) { return (c & 0x80) != 0; });
    if (entryCount_ <= kScannedUpTo) {
      for (std::size_t i = 0; i < entryCount_; ++i) {
        const auto offset = keyOffset(i);
        if (offset && keyEquals(*offset, key, ascii)) return i;
      }
      return std::nullopt;
    }
    makeKeyIndexOnce();
    std::optional<std::size_t> first;
    if (ascii && key.size() <= kLongestPrinted) {
      const std::uint32_t print = keyPrint(key.data(), key.size());
      const std::uint32_t* prints = keyIndex_.prints.data();
      for (std::size_t entry = 0; entry < entryCount_; ++entry) {
        if (prints[entry] == print && canonicalKeyEquals(*keyOffset(entry), key)) {
          first = entry;
          break;
        }
      }
    }
    for (const std::uint32_t entry : keyIndex_.checkedInFull) {
      if (first && entry > *first) break;
      if (keyEquals(*keyOffset(entry), key, ascii)) return entry;
    }
    return first;
  }

  std::optional<std::string> keyAt(std::size_t index) const override {
    Budget allowance = budget();
    return string(ref(keysAt_ + index * refSize_), allowance);
  }

  std::optional<Value> valueAt(std::size_t index, Budget& budget) const override {
    std::vector<std::uint64_t> path;
    return decode(ref(keysAt_ + (entryCount_ + index) * refSize_), budget, path);
  }

  Budget budget() const override {
    return {1024 + bytes_.size(), (std::size_t{1} << 20) + 64 * bytes_.size()};
  }

 private:
  struct Head {
    std::uint8_t type;  // the marker's high nibble
    std::uint8_t low;   // its low nibble
    std::size_t count;  // length in units for strings, data and containers
    std::size_t payload;
  };

  explicit BinaryDocument(std::string bytes) : bytes_(std::move(bytes)) {}

  // Large lists are looked up through prints made on the first lookup: 32 bits per ASCII key from
  // its length and its first and last four bytes, two loads however long the key. The walk over
  // the objects is then made once, and each lookup scans a compact array and compares the bytes
  // of the keys whose prints match. (A hash table of the prints measured slower: its inserts miss
  // the cache more than three scans of 8,000 prints cost.)
  struct KeyIndex {
    std::vector<std::uint32_t> prints;         // per entry, 0 when it has none
    std::vector<std::uint32_t> checkedInFull;  // UTF-16 and unusual encodings, ascending
  };
  static constexpr std::size_t kLongestPrinted = 255;  // a 1-byte length in the canonical form
  // Up to this many keys, plain scans cost less than making the index.
  static constexpr std::size_t kScannedUpTo = 32;

  void makeKeyIndexOnce() const {
    if (keyIndexMade_.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(keyIndexMutex_);
    if (keyIndexMade_.load(std::memory_order_relaxed)) return;
    makeKeyIndex();
    keyIndexMade_.store(true, std::memory_order_release);
  }

  static std::uint32_t load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }

  // Never 0, the mark of an entry without a print.
  static std::uint32_t keyPrint(const char* text, std::size_t length) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    if (length >= 4) {
      head = load4(text);
      tail = load4(text + length - 4);
    } else {
      for (std::size_t i = 0; i < length; ++i) {
        head |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * i);
      }
      tail = head;
    }
    std::uint32_t print = (static_cast<std::uint32_t>(length) + 1) * 0x9E3779B1u;
    print = (print ^ head) * 0x85EBCA6Bu;
    print = (print ^ tail) * 0xC2B2AE35u;
    print ^= print >> 16;
    return print == 0 ? 1 : print;
  }

  // An ASCII key in its shortest encoding: 0x5n and the bytes, or 0x5F, 0x10, a 1-byte length
  // and the bytes. The index checked that the bytes lie inside the objects.
  bool canonicalKeyEquals(std::size_t offset, std::string_view key) const {
    const char* object = bytes_.data() + offset;
    if (key.size() < 15) {
      return static_cast<std::uint8_t>(object[0]) == (0x50 | key.size()) &&
             std::memcmp(object + 1, key.data(), key.size()) == 0;
    }
    return static_cast<std::uint8_t>(object[0]) == 0x5F &&
           static_cast<std::uint8_t>(object[1]) == 0x10 &&
           static_cast<std::uint8_t>(object[2]) == key.size() &&
           std::memcmp(object + 3, key.data(), key.size()) == 0;
  }

  void makeKeyIndex() const {
    keyIndex_.prints.assign(entryCount_, 0);
    const auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes_[at]); };
    for (std::size_t i = 0; i < entryCount_; ++i) {
      const auto offset = keyOffset(i);
      if (!offset) continue;                               // never matches
      const std::size_t room = objectsEnd_ - *offset - 1;  // bytes after the marker
      const std::uint8_t marker = byteAt(*offset);
      std::size_t length = 0;
      std::size_t payload = 0;
      if ((marker >> 4) == 0x5 && marker != 0x5F) {
        length = marker & 0xF;
        payload = *offset + 1;
        if (length > room) continue;
      } else if (marker == 0x5F && room >= 2 && byteAt(*offset + 1) == 0x10 &&
                 byteAt(*offset + 2) >= 15) {
        length = byteAt(*offset + 2);
        payload = *offset + 3;
        if (length + 2 > room) continue;
      } else if ((marker >> 4) == 0x5 || (marker >> 4) == 0x6) {
        keyIndex_.checkedInFull.push_back(static_cast<std::uint32_t>(i));
        continue;
      } else {
        continue;  // not a string
      }
      keyIndex_.prints[i] = keyPrint(bytes_.data() + payload, length);
    }
  }

  std::optional<std::size_t> keyOffset(std::size_t index) const {
    return objectOffset(ref(keysAt_ + index * refSize_));
  }

  bool keyEquals(std::size_t offset, std::string_view key, bool ascii) const {
    const auto head = headAt(offset);
    if (!head) return false;
    if (head->type == 0x5) {
      return ascii && head->count == key.size() &&
             std::memcmp(bytes_.data() + head->payload, key.data(), key.size()) == 0;
    }
    if (head->type != 0x6) return false;
    // A UTF-16 unit becomes one to three UTF-8 bytes.
    if (key.size() < head->count || key.size() / 3 > head->count) return false;
    Budget allowance = budget();
    const auto text = utf16String(*head, allowance);
    return text && *text == key;
  }

  // Big-endian, 1 to 8 bytes. References and offsets always have the trailer after them, so
  // they are read as one 8-byte load: lookups read two per key.
  std::uint64_t readUnsigned(std::size_t at, std::size_t width) const {
    if (at + 8 <= bytes_.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes_.data() + at, sizeof word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      return word >> (64 - 8 * width);
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value = (value << 8) | static_cast<std::uint8_t>(bytes_[at + i]);
    }
    return value;
  }

  bool readFrame() {
    const std::size_t size = bytes_.size();
    if (size < kHeaderSize + 1 + kTrailerSize || bytes_.compare(0, kHeaderSize, "bplist00") != 0) {
      return false;
    }
    const std::size_t trailer = size - kTrailerSize;
    offsetSize_ = static_cast<std::uint8_t>(bytes_[trailer + 6]);
    refSize_ = static_cast<std::uint8_t>(bytes_[trailer + 7]);
    objectCount_ = readUnsigned(trailer + 8, 8);
    const std::uint64_t top = readUnsigned(trailer + 16, 8);
    const std::uint64_t offsetTable = readUnsigned(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (offsetTable < kHeaderSize + 1 || offsetTable > trailer) return false;
    objectsEnd_ = static_cast<std::size_t>(offsetTable);
    if (objectCount_ < 1 || objectCount_ > (trailer - objectsEnd_) / offsetSize_) return false;
    if (top >= objectCount_) return false;

    const auto head = objectHead(top);
    if (!head) return false;
    if (head->type != 0xD) return true;  // not a dictionary: a list without keys
    entryCount_ = head->count;
    keysAt_ = head->payload;
    return true;
  }

  std::uint64_t ref(std::size_t at) const { return readUnsigned(at, refSize_); }

  std::optional<std::size_t> objectOffset(std::uint64_t reference) const {
    if (reference >= objectCount_) return std::nullopt;
    const std::uint64_t offset =
        readUnsigned(objectsEnd_ + static_cast<std::size_t>(reference) * offsetSize_, offsetSize_);
    if (offset < kHeaderSize || offset >= objectsEnd_) return std::nullopt;
    return static_cast<std::size_t>(offset);
  }

  std::optional<Head> objectHead(std::uint64_t reference) const {
    const auto offset = objectOffset(reference);
    if (!offset) return std::nullopt;
    return headAt(*offset);
  }

  // The object's marker and length, with its payload checked to end inside the object table.
  std::optional<Head> headAt(std::size_t offset) const {
    const auto marker = static_cast<std::uint8_t>(bytes_[offset]);
    Head head{static_cast<std::uint8_t>(marker >> 4), static_cast<std::uint8_t>(marker & 0xF), 0,
              offset + 1};
    std::size_t unit = 0;
    switch (head.type) {
      case 0x0:
        break;
      case 0x1:
      case 0x2:
        if (head.low > 4) return std::nullopt;
        head.count = std::size_t{1} << head.low;
        unit = 1;
        break;
      case 0x3:
        head.count = 8;
        unit = 1;
        break;
      case 0x4:
      case 0x5:
        unit = 1;
        break;
      case 0x6:
        unit = 2;
        break;
      case 0xA:
        unit = refSize_;
        break;
      case 0xD:
        unit = 2 * std::size_t{refSize_};
        break;
      default:
        return std::nullopt;
    }
    if (head.type >= 0x4) {
      head.count = head.low;
      if (head.low == 0xF) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        if (head.payload >= objectsEnd_) return std::nullopt;
        const auto lengthMarker = static_cast<std::uint8_t>(bytes_[head.payload]);
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0xF) > 3) return std::nullopt;
        const std::size_t width = std::size_t{1} << (lengthMarker & 0xF);
        if (width > objectsEnd_ - head.payload - 1) return std::nullopt;
        const std::uint64_t length = readUnsigned(head.payload + 1, width);
        head.payload += 1 + width;
        if (length > std::numeric_limits<std::size_t>::max()) return std::nullopt;
        head.count = static_cast<std::size_t>(length);
      }
    }
    // No division: this runs for every key a lookup passes. Counts beyond the file cannot fit.
    if (unit != 0 && (head.count > objectsEnd_ || head.count * unit > objectsEnd_ - head.payload)) {
      return std::nullopt;
    }
    return head;
  }

  std::optional<std::string> utf16String(const Head& head, Budget& budget) const {
    if (!budget.spendBytes(3 * head.count)) return std::nullopt;
    std::string text;
    text.reserve(head.count);
    for (std::size_t i = 0; i < head.count; ++i) {
      const auto unit = static_cast<char16_t>(readUnsigned(head.payload + 2 * i, 2));
      char32_t code = unit;
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < head.count) {
        const auto next = static_cast<char16_t>(readUnsigned(head.payload + 2 * (i + 1), 2));
        if (next >= 0xDC00 && next <= 0xDFFF) {
          code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        }
      }
      // What is still a surrogate here is unpaired.
      if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
      appendUtf8(text, code);
    }
    return text;
  }

  std::optional<std::string> string(const Head& head, Budget& budget) const {
    if (head.type == 0x6) return utf16String(head, budget);
    if (head.type != 0x5 || !budget.spendBytes(head.count)) return std::nullopt;
    std::string text(bytes_, head.payload, head.count);
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
      return std::nullopt;
    }
    return text;
  }

  std::optional<std::string> string(std::uint64_t reference, Budget& budget) const {
    const auto head = objectHead(reference);
    if (!head) return std::nullopt;
    return string(*head, budget);
  }

  std::optional<Value> decode(std::uint64_t reference, Budget& budget,
                              std::vector<std::uint64_t>& path) const {
    if (!budget.spendNode()) return std::nullopt;
    const auto head = objectHead(reference);
    if (!head) return std::nullopt;
    switch (head->type) {
      case 0x0:
        if (head->low == 0x8) return Value::boolean(false);
        if (head->low == 0x9) return Value::boolean(true);
        return std::nullopt;
      case 0x1:
        return integer(*head);
      case 0x2:
        if (head->low == 2) {
          const auto bits = static_cast<std::uint32_t>(readUnsigned(head->payload, 4));
          float value;
          std::memcpy(&value, &bits, sizeof value);
          return Value::real(value);
        }
        if (head->low == 3) return Value::real(doubleAt(head->payload));
        return std::nullopt;
      case 0x3:
        if (head->low != 0x3) return std::nullopt;
        return Value::date(doubleAt(head->payload));
      case 0x4: {
        if (!budget.spendBytes(head->count)) return std::nullopt;
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes_.data()) + head->payload;
        return Value::data(Value::Data(begin, begin + head->count));
      }
      case 0x5:
      case 0x6: {
        auto text = string(*head, budget);
        if (!text) return std::nullopt;
        return Value::string(std::move(*text));
      }
      case 0xA:
      case 0xD:
        return container(reference, *head, budget, path);
      default:
        return std::nullopt;
    }
  }

  std::optional<Value> integer(const Head& head) const {
    if (head.count <= 4)
      return Value::integer(Value::Integer::fromUnsigned(readUnsigned(head.payload, head.count)));
    if (head.count == 8) {
      return Value::integer(static_cast<std::int64_t>(readUnsigned(head.payload, 8)));
    }
    // 16 bytes, signed: only what fits -2^63 ... 2^64-1 can be held.
    const std::uint64_t high = readUnsigned(head.payload, 8);
    const std::uint64_t low = readUnsigned(head.payload + 8, 8);
    if (high == 0) return Value::unsignedInteger(low);
    if (high == ~std::uint64_t{0} && static_cast<std::int64_t>(low) < 0) {
      return Value::integer(static_cast<std::int64_t>(low));
    }
    return std::nullopt;
  }

  double doubleAt(std::size_t at) const {
    const std::uint64_t bits = readUnsigned(at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::optional<Value> container(std::uint64_t reference, const Head& head, Budget& budget,
                                 std::vector<std::uint64_t>& path) const {
    if (path.size() >= PropertyListReader::maxNestingDepth ||
        std::find(path.begin(), path.end(), reference) != path.end()) {
      return std::nullopt;
    }
    // Every element will spend a node; refuse early what cannot fit.
    if (head.count > budget.nodes) return std::nullopt;
    path.push_back(reference);
    std::optional<Value> result;
    if (head.type == 0xA) {
      Value::Array elements;
      elements.reserve(head.count);
      for (std::size_t i = 0; i < head.count; ++i) {
        auto element = decode(ref(head.payload + i * refSize_), budget, path);
        if (!element) break;
        elements.push_back(std::move(*element));
      }
      if (elements.size() == head.count) result = Value::array(std::move(elements));
    } else {
      Value::Dictionary entries;
      const std::size_t valuesAt = head.payload + head.count * refSize_;
      bool complete = true;
      for (std::size_t i = 0; i < head.count && complete; ++i) {
        auto key = string(ref(head.payload + i * refSize_), budget);
        auto element = key ? decode(ref(valuesAt + i * refSize_), budget, path) : std::nullopt;
        complete = key && element;
        if (complete) entries.emplace(std::move(*key), std::move(*element));
      }
      if (complete) result = Value::dictionary(std::move(entries));
    }
    path.pop_back();
    return result;
  }

  std::string bytes_;
  std::uint8_t offsetSize_ = 0;
  std::uint8_t refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::size_t objectsEnd_ = 0;  // where the offset table starts
  std::size_t entryCount_ = 0;
  std::size_t keysAt_ = 0;  // the top-level dictionary's key references, then its value references
  // Readers are shared between threads; the first lookup of a large list makes the index.
  mutable std::mutex keyIndexMutex_;
  mutable std::atomic<bool> keyIndexMade_ = false;
  mutable KeyIndex keyIndex_;
};

// ---- XML, over pugixml ----

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool isBlankText(pugi::xml_node node) {
  const std::string_view text = node.value();
  return std::all_of(text.begin(), text.end(), isSpace);
}

// pugixml passes bytes through unchecked; text must be UTF-8 like every string the reader returns.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // Sequence length, the lead's payload bits and the smallest code point of that length.
    std::size_t length = 1;
    char32_t code = lead;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      lowest = 0x10000;
    } else if (lead >= 0x80) {
      return false;
    }
    if (length > text.size() - i) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The element's text: its character data and CDATA sections joined; nullopt if it holds elements
// or is not UTF-8.
std::optional<std::string> textOf(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) return std::nullopt;
    text += child.value();
  }
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

// The element children of a container; nullopt if it also holds text other than white space.
std::optional<std::vector<pugi::xml_node>> elementsOf(pugi::xml_node container) {
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node child : container.children()) {
    if (child.type() == pugi::node_element) {
      elements.push_back(child);
    } else if (child.type() != pugi::node_pcdata || !isBlankText(child)) {
      return std::nullopt;
    }
  }
  return elements;
}

// Key and value elements of a <dict>, checked to alternate.
std::optional<std::vector<pugi::xml_node>> dictionaryElements(pugi::xml_node dict) {
  auto elements = elementsOf(dict);
  if (!elements || elements->size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < elements->size(); i += 2) {
    if (std::string_view((*elements)[i].name()) != "key") return std::nullopt;
  }
  return elements;
}

std::optional<Value> xmlInteger(std::string_view text) {
  text = trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!negative) return Value::unsignedInteger(magnitude);
  constexpr std::uint64_t kLowestMagnitude = std::uint64_t{1} << 63;
  if (magnitude > kLowestMagnitude) return std::nullopt;
  return Value::integer(static_cast<std::int64_t>(0 - magnitude));
}

std::optional<Value> xmlReal(std::string_view text) {
  text = trimmed(text);
  // from_chars takes a leading '-' but not '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range still parses to the nearest value, as strtod does.
  if ((error != std::errc() && error != std::errc::result_out_of_range) ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return Value::real(value);
}

std::optional<Value> xmlData(std::string_view text) {
  Value::Data bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t group = 0;
  int filled = 0;
  int padding = 0;
  for (const char c : text) {
    if (isSpace(c)) continue;
    int sextet;
    if (c >= 'A' && c <= 'Z') {
      sextet = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      sextet = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      sextet = c - '0' + 52;
    } else if (c == '+') {
      sextet = 62;
    } else if (c == '/') {
      sextet = 63;
    } else if (c == '=') {
      ++padding;
      continue;
    } else {
      return std::nullopt;
    }
    if (padding > 0) return std::nullopt;  // data after padding
    group = (group << 6) | static_cast<std::uint32_t>(sextet);
    if (++filled == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      filled = 0;
    }
  }
  // A lone sextet holds no whole byte; padding, when present, must complete the group.
  if (filled == 1 || padding > 2 || (padding > 0 && filled + padding != 4)) return std::nullopt;
  if (filled == 2) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (filled == 3) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return Value::data(std::move(bytes));
}

bool isEmptyElement(pugi::xml_node element) {
  const auto elements = elementsOf(element);
  return elements && elements->empty();
}

// `depth` counts the containers around the element, below the top-level dictionary.
std::optional<Value> xmlValue(pugi::xml_node element, std::size_t depth) {
  const std::string_view name = element.name();
  if (name == "true" || name == "false") {
    if (!isEmptyElement(element)) return std::nullopt;
    return Value::boolean(name == "true");
  }
  if (name == "array" || name == "dict") {
    if (depth >= PropertyListReader::maxNestingDepth) return std::nullopt;
    if (name == "array") {
      const auto elements = elementsOf(element);
      if (!elements) return std::nullopt;
      Value::Array values;
      values.reserve(elements->size());
      for (const pugi::xml_node child : *elements) {
        auto value = xmlValue(child, depth + 1);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
      }
      return Value::array(std::move(values));
    }
    const auto elements = dictionaryElements(element);
    if (!elements) return std::nullopt;
    Value::Dictionary entries;
    for (std::size_t i = 0; i < elements->size(); i += 2) {
      auto key = textOf((*elements)[i]);
      auto value = key ? xmlValue((*elements)[i + 1], depth + 1) : std::nullopt;
      if (!value) return std::nullopt;
      entries.emplace(std::move(*key), std::move(*value));
    }
    return Value::dictionary(std::move(entries));
  }
  auto text = textOf(element);
  if (!text) return std::nullopt;
  if (name == "string") return Value::string(std::move(*text));
  if (name == "integer") return xmlInteger(*text);
  if (name == "real") return xmlReal(*text);
  if (name == "data") return xmlData(*text);
  if (name == "date") {
    const auto date = Value::Date::fromISO8601(trimmed(*text));
    if (!date) return std::nullopt;
    return Value::date(date->secondsSinceReferenceDate);
  }
  return std::nullopt;
}

bool isValueName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"dict", "array", "string", "integer", "real",
                                                "true", "false", "date",   "data"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

class XmlDocument final : public PropertyListReader::Impl {
 public:
  static std::shared_ptr<const XmlDocument> open(std::string bytes) {
    auto document = std::shared_ptr<XmlDocument>(new XmlDocument(std::move(bytes)));
    if (!document->readFrame()) return nullptr;
    return document;
  }

  std::size_t entryCount() const override { return entries_.size() / 2; }

  std::optional<std::size_t> find(std::string_view key) const override {
    for (std::size_t i = 0; i < entryCount(); ++i) {
      const pugi::xml_node keyElement = entries_[2 * i];
      const pugi::xml_node text = keyElement.first_child();
      // The usual key: one run of character data.
      if (text.type() == pugi::node_pcdata && !text.next_sibling()) {
        if (text.value() == key && isValidUtf8(key)) return i;
      } else if (const auto joined = textOf(keyElement); joined && *joined == key) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> keyAt(std::size_t index) const override {
    return textOf(entries_[2 * index]);
  }

  std::optional<Value> valueAt(std::size_t index, Budget&) const override {
    return xmlValue(entries_[2 * index + 1], 0);
  }

  // XML holds no shared references; its tree is bounded by the document.
  Budget budget() const override { return {SIZE_MAX, SIZE_MAX}; }

 private:
  explicit XmlDocument(std::string bytes) : buffer_(std::move(bytes)) {}

  bool readFrame() {
    // White space is kept where it is an element's only content: <string> </string> is a space.
    const auto parsed = document_.load_buffer_inplace(
        buffer_.data(), buffer_.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) return false;
    const auto roots = elementsOf(document_);
    if (!roots || roots->size() != 1) return false;
    pugi::xml_node top = roots->front();
    if (std::string_view(top.name()) == "plist") {
      const auto values = elementsOf(top);
      if (!values || values->size() != 1) return false;
      top = values->front();
    }
    if (!isValueName(top.name())) return false;
    if (std::string_view(top.name()) != "dict") return true;  // a list without keys
    auto elements = dictionaryElements(top);
    if (!elements) return false;
    entries_ = std::move(*elements);
    return true;
  }

  std::string buffer_;  // parsed in place, so it outlives document_
  pugi::xml_document document_;
  std::vector<pugi::xml_node> entries_;  // key, value, key, value, ...
};

}  // namespace

std::optional<PropertyListReader> PropertyListReader::open(std::string bytes) {
  std::shared_ptr<const Impl> impl;
  if (bytes.compare(0, 6, "bplist") == 0) {
    impl = BinaryDocument::open(std::move(bytes));
  } else {
    impl = XmlDocument::open(std::move(bytes));
  }
  if (!impl) return std::nullopt;
  return PropertyListReader(std::move(impl));
}

std::optional<PropertyListValue> PropertyListReader::valueForKey(std::string_view key) const {
  const auto index = impl_->find(key);
  if (!index) return std::nullopt;
  Impl::Budget budget = impl_->budget();
  return impl_->valueAt(*index, budget);
}

PropertyListValue::Dictionary PropertyListReader::readableEntries() const {
  PropertyListValue::Dictionary entries;
  std::unordered_set<std::string> seen;
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    auto key = impl_->keyAt(i);
    if (!key || !seen.insert(*key).second) continue;
    if (auto value = impl_->valueAt(i, budget)) entries.emplace(std::move(*key), std::move(*value));
  }
  return entries;
}

bool PropertyListReader::everyEntryReads() const {
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    if (!impl_->keyAt(i) || !impl_->valueAt(i, budget)) return false;
  }
  return true;
}

}  // namespace foundation
