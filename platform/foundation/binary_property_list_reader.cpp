// Binary property lists: "bplist00", objects, offset table, 32-byte trailer.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/foundation/property_list_document.hpp"
#include "platform/foundation/unicode.hpp"

namespace foundation {
namespace {

using Value = PropertyListValue;
using Budget = PropertyListReader::Impl::Budget;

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

  std::optional<std::string> keyAt(std::size_t index, Budget& budget) const override {
    return string(ref(keysAt_ + index * refSize_), budget);
  }

  std::optional<Value> valueAt(std::size_t index, Budget& budget) const override {
    std::vector<std::uint64_t> path;
    return decode(ref(keysAt_ + (entryCount_ + index) * refSize_), budget, path);
  }

  bool holdsContainer(std::size_t index) const override {
    const auto head = objectHead(ref(keysAt_ + (entryCount_ + index) * refSize_));
    return head && (head->type == 0xA || head->type == 0xD);
  }

  Budget budget() const override {
    return {1024 + bytes_.size() / refSize_,
            PropertyListReader::expansionAllowance + bytes_.size()};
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

  // An unpaired surrogate reads as U+FFFD, as the phone's own reader shows it. Counted as stored,
  // two bytes a unit, as the writer counts it; its UTF-8 takes at most half as much again.
  std::optional<std::string> utf16String(const Head& head, Budget& budget) const {
    if (!budget.spendBytes(2 * head.count)) return std::nullopt;
    std::u16string units(head.count, u'\0');
    for (std::size_t i = 0; i < head.count; ++i)
      units[i] = static_cast<char16_t>(readUnsigned(head.payload + 2 * i, 2));
    return toUtf8(units, IllFormed::replace);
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
    if (head.count > budget.nodes) {
      budget.refuseNodes();
      return std::nullopt;
    }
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

}  // namespace

std::shared_ptr<const PropertyListReader::Impl> openBinaryPropertyList(std::string bytes) {
  return BinaryDocument::open(std::move(bytes));
}

}  // namespace foundation
