// XML property lists, over pugixml.

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <vector>

#include "platform/foundation/property_list_document.hpp"
#include "platform/foundation/unicode.hpp"

namespace foundation {
namespace {

using Value = PropertyListValue;
using Budget = PropertyListReader::Impl::Budget;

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

// The element's text: its character data and CDATA sections joined; nullopt if it holds elements
// or is not UTF-8.
std::optional<std::string> textOf(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) return std::nullopt;
    text += child.value();
  }
  // pugixml passes bytes through unchecked; text must be UTF-8 like every string the reader
  // returns.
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
  // Out of range is no number: 1e400 is not the largest double, nor 0 (which the widget showed).
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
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

bool isXmlChar(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// pugixml keeps text NUL-terminated, so a NUL byte or &#0; would end a key or a string early and
// make it read as another. XML 1.0 allows neither (nor a reference to any other non-character):
// such a document is not well-formed. CDATA sections, comments and processing instructions hold
// no references, so their text is passed over.
bool holdsOnlyXmlCharacters(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  std::size_t at = 0;
  while ((at = text.find_first_of("<&", at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    const auto skipPast = [&](std::string_view opening, std::string_view closing) {
      if (!rest.starts_with(opening)) return false;
      const std::size_t end = text.find(closing, at + opening.size());
      at = end == std::string_view::npos ? text.size() : end + closing.size();
      return true;
    };
    if (skipPast("<![CDATA[", "]]>") || skipPast("<!--", "-->") || skipPast("<?", "?>")) continue;
    if (!rest.starts_with("&#")) {
      ++at;
      continue;
    }
    const bool hex = rest.size() > 2 && rest[2] == 'x';
    std::uint32_t code = 0;
    const char* digits = rest.data() + (hex ? 3 : 2);
    const auto [end, error] =
        std::from_chars(digits, rest.data() + rest.size(), code, hex ? 16 : 10);
    // A malformed reference is pugixml's to refuse; an overflowing one is no character.
    if (error == std::errc::result_out_of_range || (error == std::errc() && !isXmlChar(code))) {
      return false;
    }
    at = static_cast<std::size_t>(end - text.data());
  }
  return true;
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

  std::optional<std::string> keyAt(std::size_t index, Budget&) const override {
    return textOf(entries_[2 * index]);
  }

  std::optional<Value> valueAt(std::size_t index, Budget&) const override {
    return xmlValue(entries_[2 * index + 1], 0);
  }

  bool holdsContainer(std::size_t index) const override {
    const std::string_view name = entries_[2 * index + 1].name();
    return name == "array" || name == "dict";
  }

  // XML holds no shared references; its tree is bounded by the document.
  Budget budget() const override { return {SIZE_MAX, SIZE_MAX}; }

 private:
  explicit XmlDocument(std::string bytes) : buffer_(std::move(bytes)) {}

  // pugixml builds its whole tree before any key is looked up, a node of 64 bytes for each tag
  // and text: 63 MiB of <true/> took 1.2 GB. Past a million tags a store is refused as too large,
  // as the binary one is past its size: the tree then stays under 80 MiB (measured at 2^20
  // <true/>), and a hand-made store of 250,000 keys still reads.
  static constexpr std::size_t kMostTags = std::size_t{1} << 20;

  bool readFrame() {
    if (static_cast<std::size_t>(std::count(buffer_.begin(), buffer_.end(), '<')) > kMostTags) {
      return false;
    }
    if (!holdsOnlyXmlCharacters(buffer_)) return false;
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

std::shared_ptr<const PropertyListReader::Impl> openXmlPropertyList(std::string bytes) {
  return XmlDocument::open(std::move(bytes));
}

}  // namespace foundation
