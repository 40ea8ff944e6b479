/*
 * Turns the text of one JSON object into a flat record with typed lookups, and builds such text
 * from keys and values. To decode, the parser sends its events to RecordReader, which fills a
 * Record; the container then shares that Record as const, and the typed reads look keys up in it
 * or throw DecodingError. To encode, each value becomes JSON text at once and is held under its
 * key, so json() only joins finished pieces.
 */
#include "platform/foundation/keyed_record.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/foundation/unicode.hpp"

namespace foundation {
namespace {

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Only the field that belongs to the type means anything: number for a number, text for a string.
// An array or object is held as its type alone, and a boolean loses its value too, since they
// serve only to say what was found.
struct Value {
  enum class Type { null, boolean, number, string, array, object };
  Type type = Type::null;
  double number = 0;
  std::string text;  // a string's contents
};

const char* describe(Value::Type type) {
  switch (type) {
    case Value::Type::null:
      return "null";
    case Value::Type::boolean:
      return "a boolean";
    case Value::Type::number:
      return "a number";
    case Value::Type::string:
      return "a string";
    case Value::Type::array:
      return "an array";
    case Value::Type::object:
      return "an object";
  }
  return "a value";
}

}  // namespace

// members keeps the order of the text, and index maps each key to its position in members. The two
// must grow together, and a position stays right only because nothing is removed or reordered.
// std::less<> lets find take a string_view without building a string.
struct KeyedDecodingContainer::Record {
  std::vector<std::pair<std::string, Value>> members;
  std::map<std::string, std::size_t, std::less<>> index;

  const Value* find(std::string_view key) const {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &members[found->second].second;
  }
};

namespace {

// Reads one JSON text as events and keeps only the top level. nlohmann's parser is iterative,
// but its DOM would hold every nested value (100,000 nested arrays: 40 ms to build and free,
// against 40 us to refuse them here), and copying or printing one recurses. A record never needs
// nested values, and counting depth here bounds the work for any input.
class RecordReader {
 public:
  using json = nlohmann::json;

  explicit RecordReader(KeyedDecodingContainer::Record& record) : record_(record) {}

  bool null() { return scalar(Value{}); }
  bool boolean(bool) { return scalar(Value{Value::Type::boolean, 0, {}}); }
  // The record holds numbers as doubles, so an integer beyond 2^53 may be rounded:
  // 9007199254740993 is kept as 9007199254740992.
  bool number_integer(json::number_integer_t value) {
    return scalar(Value{Value::Type::number, static_cast<double>(value), {}});
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return scalar(Value{Value::Type::number, static_cast<double>(value), {}});
  }
  // nlohmann refuses a number beyond a double (1e400) as a parse error of its own.
  bool number_float(json::number_float_t value, const json::string_t&) {
    return scalar(Value{Value::Type::number, value, {}});
  }
  bool string(json::string_t& value) {
    return scalar(Value{Value::Type::string, 0, std::move(value)});
  }
  bool binary(json::binary_t&) { return false; }  // JSON text has no binary values

  bool start_object(std::size_t) { return open(Value::Type::object); }
  bool start_array(std::size_t) { return open(Value::Type::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Depth 1 is the inside of the top-level value, so only the record's own keys are kept and
  // tested for repeats. In {"a":{"b":1,"b":2}} both "b" keys arrive at depth 2 and pass.
  bool key(json::string_t& name) {
    if (depth_ != 1) return true;
    if (record_.index.contains(name)) {
      error_ = DecodingError(DecodingError::Kind::dataCorrupted, name,
                             "the record holds key " + inQuotes(name) + " twice");
      // Returning false stops the parse; error_ is set first so that container() can throw the
      // precise reason.
      return false;
    }
    currentKey_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix; the rest says what and where.
    std::string_view message = error.what();
    if (const std::size_t end = message.find("] ");
        message.starts_with("[json.exception.") && end != std::string_view::npos) {
      message.remove_prefix(end + 2);
    }
    // The parser's message can quote bytes of the input, which need not be UTF-8, so it goes
    // through toUtf8 before it joins the description.
    error_ =
        DecodingError(DecodingError::Kind::dataCorrupted, std::nullopt,
                      "the given data was not valid JSON: " + *toUtf8(message, IllFormed::escape));
    return false;
  }

  const std::optional<DecodingError>& error() const { return error_; }
  std::optional<Value::Type> topLevelType() const { return topLevelType_; }

 private:
  // At depth 0 the scalar is the whole text and only its type matters; at depth 1 it is a member's
  // value. Deeper ones are ignored, but the parse goes on, so their syntax is still checked.
  bool scalar(Value value) {
    if (depth_ == 0) topLevelType_ = value.type;
    if (depth_ == 1) store(std::move(value));
    return true;
  }

  // The depth is read before it is raised, so a container counts as a member of what encloses it.
  // For {"a":[1]} the brace sets the top-level type and depth 1, the bracket stores "a" as an
  // array and makes depth 2, and the 1 is dropped.
  bool open(Value::Type type) {
    if (depth_ == 0) topLevelType_ = type;
    if (depth_ == 1) store(Value{type, 0, {}});
    // The top level counts as a level: with a maximum of 512, the 512th opening bracket passes and
    // the 513th is refused.
    if (++depth_ > JSONDecoder::maximumNestingDepth) {
      error_ = DecodingError(DecodingError::Kind::dataCorrupted, std::nullopt,
                             "the given data nests arrays and objects deeper than " +
                                 std::to_string(JSONDecoder::maximumNestingDepth) + " levels");
      return false;
    }
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  // Only values of the top-level object land here: the top level's type is checked afterwards,
  // and inside a top-level array depth 1 holds no keys.
  void store(Value value) {
    if (topLevelType_ != Value::Type::object) return;
    // The index entry has to come first: it copies the key and takes the current size as the new
    // member's position, while the next line moves the key away and changes the size.
    record_.index.emplace(currentKey_, record_.members.size());
    record_.members.emplace_back(std::move(currentKey_), std::move(value));
    currentKey_.clear();
  }

  KeyedDecodingContainer::Record& record_;
  std::size_t depth_ = 0;
  std::optional<Value::Type> topLevelType_;
  // The last top-level key read, held until its value's event arrives and store() takes it.
  std::string currentKey_;
  std::optional<DecodingError> error_;
};

// The reference points into the record and is good only as long as the record lives. A null member
// counts as found here; the callers refuse it by its type.
const Value& valueOrThrow(const KeyedDecodingContainer::Record& record, std::string_view key) {
  const Value* value = record.find(key);
  if (value == nullptr) {
    throw DecodingError(DecodingError::Kind::keyNotFound, std::string(key),
                        "no value for key " + inQuotes(key));
  }
  return *value;
}

// Null is told apart from other wrong types: {"d":null} read as a double gives `valueNotFound at
// "d": expected a number, found null`, while a string there gives typeMismatch. The expected text
// only words the message.
double numberOrThrow(const KeyedDecodingContainer::Record& record, std::string_view key,
                     std::string_view expected) {
  const Value& value = valueOrThrow(record, key);
  if (value.type != Value::Type::number) {
    const auto kind = value.type == Value::Type::null ? DecodingError::Kind::valueNotFound
                                                      : DecodingError::Kind::typeMismatch;
    throw DecodingError(kind, std::string(key),
                        "expected " + std::string(expected) + ", found " + describe(value.type));
  }
  return value.number;
}

// JSON text of a string, escaped as JSON needs; nlohmann refuses text that is not UTF-8.
std::optional<std::string> stringJSON(std::string_view text) {
  // dump() in its default strict mode throws type_error on ill-formed UTF-8. That becomes nullopt
  // here, so that the callers can throw an EncodingError naming the key.
  try {
    return nlohmann::json(std::string(text)).dump();
  } catch (const nlohmann::json::type_error&) {
    return std::nullopt;
  }
}

}  // namespace

const char* toString(DecodingError::Kind kind) {
  switch (kind) {
    case DecodingError::Kind::typeMismatch:
      return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
      return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
      return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
      return "dataCorrupted";
  }
  return "decodingError";
}

DecodingError::DecodingError(Kind kind, std::optional<std::string> key,
                             std::string debugDescription)
    : kind_(kind), key_(std::move(key)), debugDescription_(std::move(debugDescription)) {
  // Built once here, so that what() can be noexcept and return a pointer that lasts as long as the
  // exception. It reads the members, since the parameters have been moved from.
  message_ = toString(kind_);
  // A missing key's description already names it.
  if (key_ && kind_ != Kind::keyNotFound) message_ += " at " + inQuotes(*key_);
  message_ += ": " + debugDescription_;
}

EncodingError::EncodingError(std::string key, std::string debugDescription)
    : key_(std::move(key)), debugDescription_(std::move(debugDescription)) {
  message_ = "invalidValue at " + inQuotes(key_) + ": " + debugDescription_;
}

// The copy shares the record but holds a bare pointer to the caller's vector, which must outlive
// the copy and any copies made of it. A key looked up twice is listed twice.
KeyedDecodingContainer KeyedDecodingContainer::notingKeysAsked(
    std::vector<std::string>& asked) const {
  KeyedDecodingContainer noting = *this;
  noting.asked_ = &asked;
  return noting;
}

// The lookups call this before they search, so a key that turns out missing or of the wrong type
// is noted too.
void KeyedDecodingContainer::note(std::string_view key) const {
  if (asked_ != nullptr) asked_->emplace_back(key);
}

// True for a key whose value is null, although decoding that key throws valueNotFound.
bool KeyedDecodingContainer::contains(std::string_view key) const {
  note(key);
  return record_->find(key) != nullptr;
}

std::vector<std::string> KeyedDecodingContainer::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(record_->members.size());
  for (const auto& [key, value] : record_->members) keys.push_back(key);
  return keys;
}

Date KeyedDecodingContainer::decodeDate(std::string_view key) const {
  note(key);
  return Date(numberOrThrow(*record_, key, "a number (date)"));
}

double KeyedDecodingContainer::decodeDouble(std::string_view key) const {
  note(key);
  return numberOrThrow(*record_, key, "a number");
}

std::string KeyedDecodingContainer::decodeString(std::string_view key) const {
  note(key);
  const Value& value = valueOrThrow(*record_, key);
  if (value.type != Value::Type::string) {
    const auto kind = value.type == Value::Type::null ? DecodingError::Kind::valueNotFound
                                                      : DecodingError::Kind::typeMismatch;
    throw DecodingError(kind, std::string(key),
                        std::string("expected a string, found ") + describe(value.type));
  }
  return value.text;
}

KeyedDecodingContainer JSONDecoder::container(std::string_view bytes) const {
  // nlohmann's lexer takes a NUL byte for the end of the input, which would let "{}\0junk" pass.
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    throw DecodingError(
        DecodingError::Kind::dataCorrupted, std::nullopt,
        "the given data was not valid JSON: a NUL byte at offset " + std::to_string(nul));
  }
  auto record = std::make_shared<KeyedDecodingContainer::Record>();
  RecordReader reader(*record);
  const bool parsed = nlohmann::json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &reader);
  // The reader's own error goes first because it says more than the bare false from sax_parse,
  // which covers both bad syntax and a refusal by the reader.
  if (reader.error()) throw *reader.error();
  if (!parsed) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, std::nullopt,
                        "the given data was not valid JSON");
  }
  // Tested only after the whole text has parsed, so "[1" is dataCorrupted while "[1]" is a
  // typeMismatch.
  if (reader.topLevelType() != Value::Type::object) {
    const auto kind = reader.topLevelType() == Value::Type::null
                          ? DecodingError::Kind::valueNotFound
                          : DecodingError::Kind::typeMismatch;
    throw DecodingError(kind, std::nullopt,
                        std::string("expected a keyed record (a JSON object), found ") +
                            describe(reader.topLevelType().value_or(Value::Type::null)));
  }
  return KeyedDecodingContainer(std::move(record));
}

void KeyedEncodingContainer::encode(Date value, std::string_view key) {
  encode(value.timeIntervalSinceReferenceDate(), key);
}

void KeyedEncodingContainer::encode(double value, std::string_view key) {
  if (!std::isfinite(value)) {
    throw EncodingError(std::string(key), std::to_string(value) + " cannot be written in JSON");
  }
  // Below 10^16 every whole double is an exact integer of at most 16 digits: written as one, as
  // the phone's encoder does ("756000000", not the shorter "7.56e+08").
  if (value == std::trunc(value) && std::fabs(value) < 1e16) {
    // The cast is in range, as 10^16 is far below the int64_t limit of about 9.2 * 10^18, but it
    // would lose the sign of negative zero, which is therefore written out by hand.
    put(key, std::signbit(value) && value == 0 ? std::string("-0")
                                               : std::to_string(static_cast<std::int64_t>(value)));
    return;
  }
  // The shortest form of a double takes at most 24 characters, so to_chars has room and its error
  // code needs no test.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  put(key, std::string(buffer.data(), end));
}

void KeyedEncodingContainer::encode(std::string_view value, std::string_view key) {
  auto text = stringJSON(value);
  if (!text) throw EncodingError(std::string(key), "the text is not valid UTF-8");
  // Reached only once the text has converted, so a refused value leaves the record as it was.
  put(key, std::move(*text));
}

void KeyedEncodingContainer::put(std::string_view key, std::string valueJSON) {
  // json() dereferences stringJSON(key) without a test and relies on this check having passed for
  // each stored key.
  if (!stringJSON(key)) throw EncodingError(std::string(key), "the key is not valid UTF-8");
  for (auto& member : members_) {
    if (member.first == key) {
      // Replacing in place keeps the first position: encoding a, b and then a again still lists a
      // before b.
      member.second = std::move(valueJSON);
      return;
    }
  }
  members_.emplace_back(std::string(key), std::move(valueJSON));
}

std::string KeyedEncodingContainer::json() const {
  std::string out = "{";
  for (const auto& [key, value] : members_) {
    // Longer than the opening brace means a member has already been written, so a comma is due.
    if (out.size() > 1) out += ',';
    out += *stringJSON(key);
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

}  // namespace foundation
