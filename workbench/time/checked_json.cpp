#include "workbench/time/checked_json.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/errors.hpp"

namespace host {
namespace {

using nlohmann::json;

// Walks the text without building it (the library's SAX parser keeps its own stack, not the
// call stack), stopping at the first fault.
class Checker : public nlohmann::json_sax<json> {
 public:
  explicit Checker(std::size_t maximumDepth) : maximumDepth_(maximumDepth) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return deeper();
  }
  bool key(string_t& key) override {
    if (keys_.back().insert(key).second) return true;
    fault_ = "the key " + foundation::quotedText(key) + " is given twice in one object";
    return false;
  }
  bool end_object() override {
    keys_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override { return deeper(); }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // 406: a number the lexer read but no double holds (1e400).
    fault_ = error.id == 406 ? "a number beyond the range of a double" : "not JSON";
    return false;
  }

  const std::optional<std::string>& fault() const { return fault_; }

 private:
  bool deeper() {
    if (++depth_ <= maximumDepth_) return true;
    fault_ = "nested deeper than " + std::to_string(maximumDepth_) + " levels";
    return false;
  }

  std::size_t maximumDepth_;
  std::size_t depth_ = 0;
  std::vector<std::unordered_set<std::string>> keys_;
  std::optional<std::string> fault_;
};

// An iterator over the text that leaves where the parser has read to, so a fault the checker
// finds can say its line: the library tells only its own errors' positions.
class ReadingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ReadingIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  ReadingIterator& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  ReadingIterator operator++(int) {
    ReadingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const ReadingIterator& a, const ReadingIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* at_;
  const char** reached_;
};

}  // namespace

json checkedJson(std::string_view text, std::size_t maximumDepth) {
  Checker checker(maximumDepth);
  const char* reached = text.data();
  const ReadingIterator begin(text.data(), &reached);
  const ReadingIterator end(text.data() + text.size(), &reached);
  const bool passed = json::sax_parse(begin, end, &checker);
  if (!passed || checker.fault()) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.data(), reached, '\n'));
    throw InputError(checker.fault().value_or("not JSON") + " (line " + std::to_string(line) + ")");
  }
  return json::parse(text.begin(), text.end());
}

}  // namespace host
