/*
 * Pins how a flat JSON object is read and written by key, with a date held as a plain count of
 * seconds from the start of 2001. Decoding runs in two stages: JSONDecoder().container() judges
 * the input as a whole, then the container is asked for one key, and failures are tested
 * separately for each stage. Encoding fills a container key by key and compares its text. The last
 * test joins both directions by feeding encoded text back to the decoder. Tables of rows drive the
 * checks, and a label or the input itself names the row that fails.
 */
#include "platform/foundation/keyed_record.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {
namespace {

using Kind = DecodingError::Kind;
using namespace std::string_view_literals;

// Builds depth opening brackets, the inner text and as many closing brackets, so nested(2, "1") is
// [[1]]. An object wrapped around the result adds one more level, which callers must count when
// they aim at the decoder's limit.
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A date is whatever JSON number stands under the key, in integer, fraction or exponent spelling.
// Keys match after their escapes are resolved, and other keys, whatever their values hold, do not
// disturb the lookup.
TEST(KeyedDecodingContainer, DecodesADateFromItsNumberOfSeconds) {
  struct Case {
    const char* label;
    std::string json;
    double expected;
  };
  // Integers too large for 64 bits still read, as the nearest double: 18446744073709551615 becomes
  // 2^64. The 1734307200 row shows that no epoch is guessed from the size of a number. The last
  // row nests 511 arrays inside the record's own object, 512 levels in all, which is the deepest
  // input accepted.
  const Case cases[] = {
      {"integer", R"({"checkInDate":756000000})", 756000000},
      {"fraction", R"({"checkInDate":756000000.25})", 756000000.25},
      {"exponent", R"({"checkInDate":7.56E8})", 756000000},
      {"before the reference date", R"({"checkInDate":-978307200})", -978307200},
      {"negative zero", R"({"checkInDate":-0})", 0},
      {"largest unsigned 64-bit", R"({"checkInDate":18446744073709551615})",
       18446744073709551615.0},
      {"integer beyond 64 bits", R"({"checkInDate":100000000000000000000000})", 1e23},
      {"1970-based number reads as 2001-based", R"({"checkInDate":1734307200})", 1734307200},
      {"escaped key", R"({"check\u0049nDate":5})", 5},
      {"whitespace", " \n\t{ \"checkInDate\" :\r 5 }\n", 5},
      {"further keys ignored", R"({"a":[1,{"b":null}],"checkInDate":1,"z":"x","checkInDate2":"2"})",
       1},
      {"512 levels of nesting",
       R"({"deep":)" + nested(JSONDecoder::maximumNestingDepth - 1) + R"(,"checkInDate":2})", 2},
  };
  for (const Case& c : cases) {
    const auto container = JSONDecoder().container(c.json);
    EXPECT_EQ(container.decodeDate("checkInDate"), Date(c.expected)) << c.label;
  }
}

// The kind tells three cases apart: a key that is absent, a key that holds null, and a key that
// holds another type. Key matching is case-sensitive and looks at the record's top level, so
// "checkindate" and a key inside "nested" both count as absent. Digits in a string are not
// converted to a number.
TEST(KeyedDecodingContainer, DateFailuresNameTheirKindAndKey) {
  struct Case {
    std::string_view json;
    Kind kind;
    const char* what;
  };
  const Case cases[] = {
      {"{}", Kind::keyNotFound, R"(keyNotFound: no value for key "checkInDate")"},
      {R"({"checkindate":1})", Kind::keyNotFound, R"(keyNotFound: no value for key "checkInDate")"},
      {R"({"nested":{"checkInDate":1}})", Kind::keyNotFound,
       R"(keyNotFound: no value for key "checkInDate")"},
      {R"({"checkInDate":null})", Kind::valueNotFound,
       R"(valueNotFound at "checkInDate": expected a number (date), found null)"},
      {R"({"checkInDate":"2024-12-16T00:00:00Z"})", Kind::typeMismatch,
       R"(typeMismatch at "checkInDate": expected a number (date), found a string)"},
      {R"({"checkInDate":"756000000"})", Kind::typeMismatch,
       R"(typeMismatch at "checkInDate": expected a number (date), found a string)"},
      {R"({"checkInDate":true})", Kind::typeMismatch,
       R"(typeMismatch at "checkInDate": expected a number (date), found a boolean)"},
      {R"({"checkInDate":[756000000]})", Kind::typeMismatch,
       R"(typeMismatch at "checkInDate": expected a number (date), found an array)"},
      {R"({"checkInDate":{}})", Kind::typeMismatch,
       R"(typeMismatch at "checkInDate": expected a number (date), found an object)"},
  };
  for (const Case& c : cases) {
    // The container is made outside the try block, because these records are valid as a whole and
    // the failure must come from asking for the key. A throw here would leave the test body and
    // fail the test.
    const auto container = JSONDecoder().container(c.json);
    try {
      container.decodeDate("checkInDate");
      // Reached only when decodeDate returned, so a row that unexpectedly decodes fails instead of
      // passing unnoticed.
      ADD_FAILURE() << c.json << " decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.json;
      EXPECT_EQ(error.key(), std::optional<std::string>("checkInDate")) << c.json;
      EXPECT_EQ(std::string(error.what()), c.what) << c.json;
    }
  }
}

// These inputs fail in container(), before a key is asked for. Broken JSON, excessive nesting and
// a repeated key are corrupt data; valid JSON whose top value is not an object is a type mismatch,
// or a missing value when it is null.
TEST(JSONDecoder, RecordFailuresOfTheWholeInput) {
  // The rows hold views into these three strings, so the strings must outlive the table. Since the
  // object around the arrays counts as a level, nested(512) makes 513 levels, one past the limit.
  // The 100,000-level inputs show that depth is cut off without exhausting the stack, even when
  // nothing is ever closed.
  const std::string deep = R"({"x":)" + nested(100000) + "}";
  const std::string tooDeep = R"({"x":)" + nested(JSONDecoder::maximumNestingDepth) + "}";
  const std::string deepUnclosed = R"({"x":)" + std::string(100000, '{');
  struct Case {
    const char* label;
    std::string_view json;
    Kind kind;
    // Messages are compared by their beginning, which leaves the parser's own wording of a syntax
    // error free to vary. Rows that must pin a detail, such as the offset of a NUL byte, give a
    // longer beginning.
    std::string_view whatStartsWith;
    // Stays empty for failures that concern the whole input. The row with a repeated key sets it,
    // since that failure can name the key at fault.
    std::optional<std::string> key = std::nullopt;
  };
  // Two rows fix an order of checks: "[1,2" is reported as corrupt although it is also no object,
  // so syntax comes before the type of the top value. The NUL row needs the sv suffix, because a
  // plain literal turned into a view would end at the NUL and leave a valid "{}". 1e400 is refused
  // rather than read as infinity.
  const Case cases[] = {
      {"empty", "", Kind::dataCorrupted, "dataCorrupted: the given data was not valid JSON: "},
      {"spaces only", "  ", Kind::dataCorrupted,
       "dataCorrupted: the given data was not valid JSON"},
      {"unclosed", R"({"checkInDate":1)", Kind::dataCorrupted, "dataCorrupted: the given data"},
      {"trailing junk", R"({"checkInDate":1}x)", Kind::dataCorrupted, "dataCorrupted: the given"},
      {"two values", R"({} {})", Kind::dataCorrupted, "dataCorrupted: the given data"},
      {"trailing comma", R"({"checkInDate":1,})", Kind::dataCorrupted, "dataCorrupted: the"},
      {"single quotes", R"({'checkInDate':1})", Kind::dataCorrupted, "dataCorrupted: the"},
      {"NaN literal", R"({"checkInDate":NaN})", Kind::dataCorrupted, "dataCorrupted: the"},
      {"number beyond a double", R"({"checkInDate":1e400})", Kind::dataCorrupted,
       "dataCorrupted: the given data was not valid JSON: number overflow parsing '1e400'"},
      {"negative number beyond a double", R"({"checkInDate":-1E+999})", Kind::dataCorrupted,
       "dataCorrupted: the given data was not valid JSON: number overflow"},
      {"leading zero", R"({"checkInDate":01})", Kind::dataCorrupted, "dataCorrupted: the"},
      {"comment", "// note\n{}", Kind::dataCorrupted, "dataCorrupted: the given data"},
      {"bad UTF-8 in an ignored value", "{\"x\":\"\xff\",\"checkInDate\":1}", Kind::dataCorrupted,
       "dataCorrupted: the given data"},
      {"NUL after the record", "{}\0junk"sv, Kind::dataCorrupted,
       "dataCorrupted: the given data was not valid JSON: a NUL byte at offset 2"},
      {"invalid before not an object", "[1,2", Kind::dataCorrupted, "dataCorrupted: the given"},
      {"key given twice", R"({"checkInDate":1,"checkInDate":2})", Kind::dataCorrupted,
       R"(dataCorrupted at "checkInDate": the record holds key "checkInDate" twice)",
       "checkInDate"},
      {"nested too deep", tooDeep, Kind::dataCorrupted,
       "dataCorrupted: the given data nests arrays and objects deeper than 512 levels"},
      {"nested 100,000 deep", deep, Kind::dataCorrupted, "dataCorrupted: the given data nests"},
      {"100,000 unclosed objects", deepUnclosed, Kind::dataCorrupted, "dataCorrupted:"},
      {"array", "[1]", Kind::typeMismatch,
       "typeMismatch: expected a keyed record (a JSON object), found an array"},
      {"number", "756000000", Kind::typeMismatch,
       "typeMismatch: expected a keyed record (a JSON object), found a number"},
      {"string", R"("checkInDate")", Kind::typeMismatch,
       "typeMismatch: expected a keyed record (a JSON object), found a string"},
      {"null", "null", Kind::valueNotFound,
       "valueNotFound: expected a keyed record (a JSON object), found null"},
  };
  for (const Case& c : cases) {
    try {
      JSONDecoder().container(c.json);
      ADD_FAILURE() << c.label << " decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.label;
      EXPECT_TRUE(std::string_view(error.what()).starts_with(c.whatStartsWith))
          << c.label << ": " << error.what();
      EXPECT_EQ(error.key(), c.key) << c.label;
    }
  }
}

// One record holds a value of each kind, so the getters can be tried on both fitting and unfitting
// values. Strings come back with their escapes resolved, and an integer such as 3 satisfies
// decodeDouble.
TEST(KeyedDecodingContainer, OtherValueKinds) {
  const auto container = JSONDecoder().container(
      R"({"name":"حضور \"اليوم\"","ratio":0.5,"count":3,"none":null,"flag":false})");
  // Keys are listed in the order of the text, not sorted, and a key whose value is null is listed
  // as well.
  EXPECT_EQ(container.allKeys(),
            (std::vector<std::string>{"name", "ratio", "count", "none", "flag"}));
  // A key with a null value is present, which is why decoding it later gives valueNotFound and not
  // keyNotFound.
  EXPECT_TRUE(container.contains("none"));
  EXPECT_FALSE(container.contains("missing"));
  EXPECT_EQ(container.decodeString("name"), "حضور \"اليوم\"");
  EXPECT_EQ(container.decodeDouble("ratio"), 0.5);
  EXPECT_EQ(container.decodeDouble("count"), 3);

  struct Case {
    const char* key;
    bool asString;
    Kind kind;
  };
  const Case failures[] = {
      {"count", true, Kind::typeMismatch},  {"name", false, Kind::typeMismatch},
      {"flag", false, Kind::typeMismatch},  {"none", true, Kind::valueNotFound},
      {"missing", true, Kind::keyNotFound}, {"missing", false, Kind::keyNotFound},
  };
  for (const Case& c : failures) {
    try {
      // The casts to void give both branches one type, which the conditional operator needs
      // because string and double share none. They also mark the results as discarded on purpose.
      c.asString ? (void)container.decodeString(c.key) : (void)container.decodeDouble(c.key);
      ADD_FAILURE() << c.key << " decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.key << (c.asString ? " as string" : " as double");
    }
  }
}

// Numbers are written in the shortest form that reads back as the same double, so 0.1 + 0.2 needs
// all of 0.30000000000000004. Whole values below 10^16 appear as integers. The largest such double
// is 9999999999999998, as neighbours are 2 apart there, and 1e16 itself switches to exponent form.
TEST(KeyedEncodingContainer, WritesCompactRecords) {
  struct Case {
    const char* label;
    double seconds;
    const char* expected;
  };
  const Case cases[] = {
      {"whole seconds as an integer", 756000000, R"({"checkInDate":756000000})"},
      {"fraction", 756000000.5, R"({"checkInDate":756000000.5})"},
      {"before the reference date", -978307200, R"({"checkInDate":-978307200})"},
      {"negative zero keeps its sign", -0.0, R"({"checkInDate":-0})"},
      {"shortest text that reads back", 0.1 + 0.2, R"({"checkInDate":0.30000000000000004})"},
      {"largest whole number written as an integer", 9999999999999998,
       R"({"checkInDate":9999999999999998})"},
      {"10^16 in exponent form", 1e16, R"({"checkInDate":1e+16})"},
      {"tiny", 1e-7, R"({"checkInDate":1e-07})"},
      {"smallest subnormal", 5e-324, R"({"checkInDate":5e-324})"},
  };
  for (const Case& c : cases) {
    KeyedEncodingContainer container = JSONEncoder().container();
    container.encode(Date(c.seconds), "checkInDate");
    EXPECT_EQ(container.json(), c.expected) << c.label;
  }
}

// Encoding a key again replaces its value but keeps its first position: "b" is written, then "a",
// then "b" again, and the result still begins with "b", now 3. Arabic text stays as it is, while
// quotes and control characters are escaped.
TEST(KeyedEncodingContainer, KeepsFirstOrderAndReplacesValues) {
  KeyedEncodingContainer container = JSONEncoder().container();
  EXPECT_EQ(container.json(), "{}");
  container.encode(1.0, "b");
  container.encode("سطر \"أول\"\n\x01", "a");
  container.encode(Date(3), "b");
  EXPECT_EQ(container.json(), R"({"b":3,"a":"سطر \"أول\"\n\u0001"})");
}

// JSON has no spelling for NaN or infinity, and its text must be Unicode. In "\xc3(" the first
// byte announces a two-byte sequence that the parenthesis does not continue.
TEST(KeyedEncodingContainer, RefusesWhatJSONCannotHold) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing. Each row can thus
    // pick its own overload and key while the loop shares the checks.
    void (*encode)(KeyedEncodingContainer&);
    const char* what;
  };
  const Case cases[] = {
      {"NaN",
       [](KeyedEncodingContainer& c) {
         c.encode(Date(std::numeric_limits<double>::quiet_NaN()), "checkInDate");
       },
       R"(invalidValue at "checkInDate": nan cannot be written in JSON)"},
      {"infinity",
       [](KeyedEncodingContainer& c) {
         c.encode(std::numeric_limits<double>::infinity(), "checkInDate");
       },
       R"(invalidValue at "checkInDate": inf cannot be written in JSON)"},
      {"text that is not UTF-8", [](KeyedEncodingContainer& c) { c.encode("\xc3(", "note"); },
       R"(invalidValue at "note": the text is not valid UTF-8)"},
      {"key that is not UTF-8", [](KeyedEncodingContainer& c) { c.encode(1.0, "\xff"); },
       "invalidValue at \"\xff\": the key is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    KeyedEncodingContainer container;
    try {
      c.encode(container);
      ADD_FAILURE() << c.label << " encoded";
    } catch (const EncodingError& error) {
      EXPECT_EQ(std::string(error.what()), c.what) << c.label;
    }
    // A refused value must leave no trace. The container still prints as an empty record, so a
    // caller that catches the error does not hold half an entry.
    EXPECT_EQ(container.json(), "{}") << c.label;
  }
}

// Every finite double, whatever its bits, reads back as the same double.
TEST(KeyedRecord, DatesRoundTripExactly) {
  // The seed is fixed, so each run tests the same values and a failure can be repeated.
  std::mt19937_64 bits(20241216);
  // Edge cases come first: both zeros, fractions without an exact binary form, and the ends of the
  // normal and subnormal ranges. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the
  // literal already stands for 9007199254740992.
  std::vector<double> values = {0.0,
                                -0.0,
                                756000000.123,
                                -978307200.1,
                                1.0 / 3,
                                9007199254740993.0,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min()};
  while (values.size() < 5000) {
    // Random bits, rather than random numbers from a range, spread the values over the whole span
    // of exponents. Patterns that give NaN or infinity are skipped because encoding refuses them,
    // and the loop runs on until 5000 values are gathered.
    const double value = std::bit_cast<double>(bits());
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const double value : values) {
    KeyedEncodingContainer encoder = JSONEncoder().container();
    encoder.encode(Date(value), "checkInDate");
    const Date decoded = JSONDecoder().container(encoder.json()).decodeDate("checkInDate");
    EXPECT_EQ(decoded, Date(value)) << encoder.json();
  }
}

}  // namespace
}  // namespace foundation
