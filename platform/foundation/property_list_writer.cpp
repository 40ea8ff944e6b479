#include "platform/foundation/property_list_writer.hpp"

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/property_list_reader.hpp"
#include "platform/foundation/unicode.hpp"

namespace foundation {

namespace {

using Value = PropertyListValue;

std::size_t bytesFor(std::uint64_t value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFF) return 4;
  return 8;
}

void appendBigEndian(std::string& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<char>(value >> (8 * i)));
}

void appendDouble(std::string& out, std::uint8_t marker, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  out.push_back(static_cast<char>(marker));
  appendBigEndian(out, bits, 8);
}

// A marker with its length in the low nibble, or 0xF and the length as an integer object.
void appendMarker(std::string& out, std::uint8_t type, std::size_t count) {
  if (count < 15) {
    out.push_back(static_cast<char>((type << 4) | count));
    return;
  }
  out.push_back(static_cast<char>((type << 4) | 0xF));
  const std::size_t width = bytesFor(count);
  const int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
  out.push_back(static_cast<char>(0x10 | exponent));
  appendBigEndian(out, count, width);
}

void appendInteger(std::string& out, const Value::Integer& integer) {
  if (integer.isNegative()) {
    out.push_back(0x13);
    appendBigEndian(out, static_cast<std::uint64_t>(*integer.asInt64()), 8);
    return;
  }
  const std::uint64_t value = *integer.asUInt64();
  if (value > static_cast<std::uint64_t>(INT64_MAX)) {
    // Above the signed 8-byte range: 16 bytes, signed, so the high half is zero.
    out.push_back(0x14);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, value, 8);
    return;
  }
  const std::size_t width = bytesFor(value);
  out.push_back(static_cast<char>(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
  appendBigEndian(out, value, width);
}

void appendString(std::string& out, const std::string& text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && (static_cast<std::uint8_t>(c) < 0x80);
  if (ascii) {
    appendMarker(out, 0x5, text.size());
    out += text;
    return;
  }
  const std::u16string units = *toUtf16(text, IllFormed::replace);
  appendMarker(out, 0x6, units.size());
  for (const char16_t unit : units) appendBigEndian(out, unit, 2);
}

class Writer {
 public:
  std::string write(const Value* top, const Value::Dictionary* topDictionary) {
    if (topDictionary) {
      addDictionary(*topDictionary, 0);
    } else {
      add(*top, 0);
    }
    const std::size_t refSize = bytesFor(objects_.size() - 1);

    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      offsets.push_back(out.size());
      if (object.text) {
        appendString(out, *object.text);
      } else if (object.container == Container::none) {
        appendScalar(out, *object.scalar);
      } else {
        const bool isArray = object.container == Container::array;
        appendMarker(out, isArray ? 0xA : 0xD,
                     isArray ? object.children.size() : object.children.size() / 2);
        for (const std::size_t child : object.children) appendBigEndian(out, child, refSize);
      }
    }

    const std::size_t offsetTable = out.size();
    const std::size_t offsetSize = bytesFor(offsets.back());
    for (const std::size_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    out.append(6, '\0');  // unused, sort version
    out.push_back(static_cast<char>(offsetSize));
    out.push_back(static_cast<char>(refSize));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, 0, 8);  // the top object is the first
    appendBigEndian(out, offsetTable, 8);
    return out;
  }

 private:
  enum class Container { none, array, dictionary };
  struct Object {
    const Value* scalar = nullptr;
    const std::string* text = nullptr;
    Container container = Container::none;
    std::vector<std::size_t> children;  // arrays: elements; dictionaries: keys, then values
  };

  static void appendScalar(std::string& out, const Value& value) {
    switch (value.kind()) {
      case Value::Kind::integer:
        appendInteger(out, *value.getIf<Value::Integer>());
        break;
      case Value::Kind::real:
        appendDouble(out, 0x23, *value.getIf<double>());
        break;
      case Value::Kind::boolean:
        out.push_back(*value.getIf<bool>() ? 0x09 : 0x08);
        break;
      case Value::Kind::date:
        appendDouble(out, 0x33, value.getIf<Value::Date>()->secondsSinceReferenceDate);
        break;
      case Value::Kind::data: {
        const auto& bytes = *value.getIf<Value::Data>();
        appendMarker(out, 0x4, bytes.size());
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
      }
      default:
        break;  // strings and containers are objects of their own kind
    }
  }

  // `depth` is the nesting level, the top object's being 0.
  void checkDepth(std::size_t depth) {
    if (depth > PropertyListReader::maxNestingDepth) {
      throw std::invalid_argument("property list nested deeper than " +
                                  std::to_string(PropertyListReader::maxNestingDepth) +
                                  " containers");
    }
  }

  // Equal strings are one object while the references after the first, each counted at what the
  // file stores of the string, fit the reader's expansion allowance; past it a string is written
  // again. Its first reference is paid for by its bytes in the file, so everything written
  // decodes within the file's size and the allowance: whatever is written reads back whole (12
  // references to one 100 KB text, all shared, made a store its own reader refused).
  std::size_t addString(const std::string& text) {
    const auto found = strings_.find(text);
    if (found != strings_.end() && found->second.stored <= sharingLeft_) {
      sharingLeft_ -= found->second.stored;
      return found->second.index;
    }
    const std::size_t index = objects_.size();
    objects_.push_back(Object{nullptr, &text, Container::none, {}});
    if (found == strings_.end()) strings_.emplace(text, Shared{index, storedSize(text)});
    return index;
  }

  // As the reader counts it: ASCII a byte a character, anything else two bytes a UTF-16 unit.
  static std::size_t storedSize(const std::string& text) {
    for (const char c : text) {
      if (static_cast<std::uint8_t>(c) >= 0x80)
        return 2 * toUtf16(text, IllFormed::replace)->size();
    }
    return text.size();
  }

  std::size_t addDictionary(const Value::Dictionary& entries, std::size_t depth) {
    checkDepth(depth);
    const std::size_t index = objects_.size();
    objects_.push_back(Object{nullptr, nullptr, Container::dictionary, {}});
    std::vector<std::size_t> children;
    children.reserve(2 * entries.size());
    for (const auto& entry : entries) children.push_back(addString(entry.first));
    for (const auto& entry : entries) children.push_back(add(entry.second, depth + 1));
    objects_[index].children = std::move(children);
    return index;
  }

  std::size_t add(const Value& value, std::size_t depth) {
    if (const auto* text = value.getIf<std::string>()) return addString(*text);
    if (const auto* entries = value.getIf<Value::Dictionary>()) {
      return addDictionary(*entries, depth);
    }
    if (const auto* elements = value.getIf<Value::Array>()) {
      checkDepth(depth);
      const std::size_t index = objects_.size();
      objects_.push_back(Object{nullptr, nullptr, Container::array, {}});
      std::vector<std::size_t> children;
      children.reserve(elements->size());
      for (const Value& element : *elements) children.push_back(add(element, depth + 1));
      objects_[index].children = std::move(children);
      return index;
    }
    objects_.push_back(Object{&value, nullptr, Container::none, {}});
    return objects_.size() - 1;
  }

  struct Shared {
    std::size_t index;
    std::size_t stored;
  };
  std::vector<Object> objects_;
  std::unordered_map<std::string_view, Shared> strings_;
  std::size_t sharingLeft_ = PropertyListReader::expansionAllowance;
};

}  // namespace

std::string writeBinaryPropertyList(const PropertyListValue& top) {
  return Writer().write(&top, nullptr);
}

std::string writeBinaryPropertyList(const PropertyListValue::Dictionary& top) {
  return Writer().write(nullptr, &top);
}

}  // namespace foundation
