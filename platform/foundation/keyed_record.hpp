#pragma once

// Keyed records in JSON, as the host app's encoder writes them and its decoder reads them: a
// record is a JSON object, and an instant is its number of seconds since 2001-01-01T00:00:00Z (the
// encoder's default date form; a sender's 1970-based number decodes too, as a date 31 years on).

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/date.hpp"

namespace foundation {

class DecodingError : public std::exception {
 public:
  enum class Kind {
    typeMismatch,   // a value of another kind than asked for
    valueNotFound,  // null where a value is needed
    keyNotFound,    // no such key in the record
    dataCorrupted,  // no JSON (a number beyond a double included), or nested too deep
  };

  DecodingError(Kind kind, std::optional<std::string> key, std::string debugDescription);

  Kind kind() const { return kind_; }
  // The key being decoded; absent for a fault of the record as a whole.
  const std::optional<std::string>& key() const { return key_; }
  const std::string& debugDescription() const { return debugDescription_; }
  // The kind, the key and the description: `keyNotFound: no value for key "checkInDate"`,
  // `typeMismatch at "checkInDate": expected a number (date), found a string`.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Kind kind_;
  std::optional<std::string> key_;
  std::string debugDescription_;
  std::string message_;
};

const char* toString(DecodingError::Kind kind);

class EncodingError : public std::exception {
 public:
  EncodingError(std::string key, std::string debugDescription);

  const std::string& key() const { return key_; }
  const std::string& debugDescription() const { return debugDescription_; }
  // `invalidValue at "checkInDate": nan cannot be written in JSON`
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string key_;
  std::string debugDescription_;
  std::string message_;
};

// The top-level record of one JSON text. Only the top level is kept: values of keys nobody asks
// for are checked as JSON and then dropped, whatever they hold.
class KeyedDecodingContainer {
 public:
  bool contains(std::string_view key) const;
  // In the order the record lists them.
  std::vector<std::string> allKeys() const;

  // Each throws DecodingError: keyNotFound when the key is missing, valueNotFound for null,
  // typeMismatch for a value of another JSON kind.
  Date decodeDate(std::string_view key) const;  // a JSON number, integer or fraction
  double decodeDouble(std::string_view key) const;
  std::string decodeString(std::string_view key) const;

  // The same record, also noting in `asked` every key looked up through it (by contains and the
  // decodes), so a tool can tell which keys a decoder ignores. What it reads is unchanged.
  KeyedDecodingContainer notingKeysAsked(std::vector<std::string>& asked) const;

  struct Record;  // the decoded values, defined in the .cpp

 private:
  friend class JSONDecoder;
  explicit KeyedDecodingContainer(std::shared_ptr<const Record> record)
      : record_(std::move(record)) {}
  void note(std::string_view key) const;

  std::shared_ptr<const Record> record_;
  std::vector<std::string>* asked_ = nullptr;
};

class JSONDecoder {
 public:
  // Records nested deeper than this fail to decode, whatever key they are under.
  static constexpr std::size_t maximumNestingDepth = 512;

  // Throws DecodingError: dataCorrupted for text that is not one JSON value (empty input, bad
  // UTF-8, trailing junk, a number beyond a double), for a record nested too deep and for a key
  // given twice; typeMismatch when the JSON value is not an object, valueNotFound when it is null.
  KeyedDecodingContainer container(std::string_view bytes) const;
};

// Values in the order first encoded; encoding a key again replaces its value in place.
class KeyedEncodingContainer {
 public:
  // The instant as its number of seconds since the reference date. Throws EncodingError for NaN
  // and infinities, which JSON cannot write.
  void encode(Date value, std::string_view key);
  void encode(double value, std::string_view key);
  // Throws EncodingError for text that is not UTF-8.
  void encode(std::string_view value, std::string_view key);

  // Compact JSON: `{}` for an empty record, `{"checkInDate":756000000}`. Whole numbers below
  // 10^16 are written as integers, others in the shortest form that reads back as the same double.
  std::string json() const;

 private:
  void put(std::string_view key, std::string valueJSON);

  std::vector<std::pair<std::string, std::string>> members_;  // key, value as JSON text
};

class JSONEncoder {
 public:
  KeyedEncodingContainer container() const { return {}; }
};

}  // namespace foundation
