/*
 * Tests reading and writing of property lists, in binary and XML form, down to single bytes.
 * Binary input is mostly assembled by hand, so that one field or object can be wrong while the
 * rest stays valid; helpers lay out the objects, offset table and trailer. The reader works in two
 * steps: open() judges the frame and the top object, and lookups then judge each entry, so a bad
 * value hides itself and not the list. Writer tests check exact bytes, then pass the output to the
 * reader, whose limits on depth and repeated text the writer must respect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/property_list_reader.hpp"
#include "platform/foundation/property_list_value.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/unicode.hpp"

namespace foundation {
namespace {

using Value = PropertyListValue;
using Dictionary = PropertyListValue::Dictionary;
using Array = PropertyListValue::Array;

// NaN is unequal to itself, so tests that use it must check with isnan or expect an absent result
// instead of comparing values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Takes ints so that bytes above 0x7F can be listed plainly. In a braced list of char, a constant
// such as 0xD1 would be a narrowing error where char is signed.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (const int byte : list) out.push_back(static_cast<char>(byte));
  return out;
}

// The directory comes from the build, so tests find fixtures whatever directory they run in.
// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(TOVAL_SOURCE_DIR) + "/tests/platform/foundation/fixtures/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Assembles a binary list from encoded objects (references are indexes into `objects`), with
// every trailer field open to tampering.
struct RawBinaryList {
  // Each string is one complete object, marker byte included, and its position in the vector is
  // the number other objects refer to it by.
  std::vector<std::string> objects;
  std::optional<int> offsetSize;  // by default the smallest that holds every offset
  // Goes into the trailer as it is. References inside the objects are already encoded by the
  // caller, who must use the same width there.
  int refSize = 1;
  // Left unset, the trailer states the true number of objects. A value set here changes that
  // statement but neither the objects nor the offset table.
  std::optional<std::uint64_t> objectCount;
  std::uint64_t topObject = 0;
  std::optional<std::uint64_t> offsetTableStart;
  std::vector<std::pair<std::size_t, std::uint64_t>> offsetOverrides;  // object, offset

  // Lays out the 8-byte header, the objects, one offset per object and a 32-byte trailer. Tampered
  // fields change what the file says about itself, not where its bytes lie, so each defect stays
  // isolated.
  std::string encode() const {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
      offsets.push_back(out.size());
      out += object;
    }
    // Applied after the true offsets are collected, so the objects keep their places and one table
    // entry alone points elsewhere.
    for (const auto& [object, offset] : offsetOverrides) offsets[object] = offset;
    const std::uint64_t table = out.size();
    // Object offsets are smaller than the table's start, so one byte suffices while the table
    // begins at 255 or below. The fallback of two bytes reaches 65535; a list with an object
    // beyond that must set offsetSize itself.
    const int width = offsetSize.value_or(table <= 0xFF ? 1 : 2);
    for (const std::uint64_t offset : offsets) appendBigEndian(out, offset, width);
    // Six zero bytes open the trailer. Then come the offset size, the reference size and three
    // 8-byte numbers: 6 + 1 + 1 + 24 makes 32.
    out.append(6, '\0');
    out.push_back(static_cast<char>(width));
    out.push_back(static_cast<char>(refSize));
    appendBigEndian(out, objectCount.value_or(objects.size()), 8);
    appendBigEndian(out, topObject, 8);
    appendBigEndian(out, offsetTableStart.value_or(table), 8);
    return out;
  }

  // Widths past 8 (a tampered offset size) pad with zeros.
  static void appendBigEndian(std::string& out, std::uint64_t value, int width) {
    // The highest byte goes first, so 256 in width 2 gives 01 00. The test on i matters because
    // shifting a 64-bit value by 64 bits or more is undefined.
    for (int i = width - 1; i >= 0; --i) {
      out.push_back(i < 8 ? static_cast<char>(value >> (8 * i)) : '\0');
    }
  }
};

// { "k": object 2 }, then `rest` as objects 2, 3, ...
RawBinaryList withValue(std::vector<std::string> rest) {
  RawBinaryList list;
  // 0xD1 is a dictionary with one entry, followed by the reference to its key, object 1, and to
  // its value, object 2. 0x51 is an ASCII string of one character. Further values in rest may
  // refer to one another from object 3 on.
  list.objects = {bytes({0xD1, 0x01, 0x02}), bytes({0x51, 'k'})};
  list.objects.insert(list.objects.end(), rest.begin(), rest.end());
  return list;
}

// A chain of `depth` arrays, each holding the next, the innermost holding integer 7.
RawBinaryList nestedArrays(int depth) {
  std::vector<std::string> rest;
  // Array i is object 2 + i and points to object 3 + i. With depth 2, object 2 holds object 3,
  // which holds object 4, the integer. References are one byte here, so the chain must end by
  // object 255.
  for (int i = 0; i < depth; ++i) rest.push_back(bytes({0xA1, 3 + i}));
  rest.push_back(bytes({0x10, 7}));
  return withValue(rest);
}

// The decoded counterpart of nestedArrays: wraps the integer 7 from the inside out. Depth 0 gives
// the bare integer.
Value nestedValue(int depth) {
  Value value = Value::integer(7);
  for (int i = 0; i < depth; ++i) value = Value::array({value});
  return value;
}

// Whole reals count as integers, but booleans, dates and digits in text do not, although they
// could be read as numbers. Accepted values run from -2^63 up to, but not including, 2^63.
TEST(PropertyListValue, WholeInt64TakesWholeNumbersThatFitSignedSixtyFourBits) {
  // Both ends of the range are tested as reals because a double cannot hold 2^63 - 1: the largest
  // double below 2^63 is 9223372036854774784, which is 1024 less. A comparison with INT64_MAX
  // turned into a double would compare with 2^63 and let that value through, and converting it to
  // a signed integer is undefined.
  const struct {
    const char* label;
    Value value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"integer", Value::integer(12), 12},
      {"zero", Value::integer(0), 0},
      {"negative integer", Value::integer(-1), -1},
      {"lowest integer", Value::integer(INT64_MIN), INT64_MIN},
      {"highest signed integer", Value::integer(INT64_MAX), INT64_MAX},
      {"2^63 as an integer", Value::unsignedInteger(std::uint64_t{1} << 63), std::nullopt},
      {"2^64-1 as an integer", Value::unsignedInteger(UINT64_MAX), std::nullopt},
      {"whole real", Value::real(3.0), 3},
      {"negative whole real", Value::real(-4.0), -4},
      {"negative zero", Value::real(-0.0), 0},
      {"fraction", Value::real(2.5), std::nullopt},
      {"tiny fraction", Value::real(1e-300), std::nullopt},
      {"NaN", Value::real(kNaN), std::nullopt},
      {"infinity", Value::real(kInfinity), std::nullopt},
      {"minus infinity", Value::real(-kInfinity), std::nullopt},
      {"-2^63 as a real", Value::real(-9223372036854775808.0), INT64_MIN},
      {"2^63 as a real", Value::real(9223372036854775808.0), std::nullopt},
      {"largest real below 2^63", Value::real(9223372036854774784.0), 9223372036854774784},
      {"huge real", Value::real(1e300), std::nullopt},
      {"true", Value::boolean(true), std::nullopt},
      {"text of digits", Value::string("12"), std::nullopt},
      {"date", Value::date(3.0), std::nullopt},
      {"data", Value::data({3}), std::nullopt},
      {"array", Value::array({Value::integer(3)}), std::nullopt},
      {"dictionary", Value::dictionary({{"n", Value::integer(3)}}), std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(row.value.wholeInt64(), row.expected) << row.label;
}

// -1 and 2^64 - 1 have the same 64 bits, so equality has to take the sign into account. Small
// values are equal whichever factory made them, while an integer 3 and a real 3.0 remain different
// kinds.
TEST(PropertyListValue, KeepsMinusOneApartFromTheLargestUnsignedValue) {
  EXPECT_NE(Value::integer(-1), Value::unsignedInteger(UINT64_MAX));
  EXPECT_EQ(Value::unsignedInteger(5), Value::integer(5));
  EXPECT_EQ(Value::unsignedInteger(UINT64_MAX).getIf<Value::Integer>()->decimalText(),
            "18446744073709551615");
  EXPECT_NE(Value::integer(3), Value::real(3.0));
}

// Text is quoted only where it needs to be: "b c" has a space, while a stands bare. A true boolean
// prints as 1, so the printed form does not tell it from an integer. The date -1 is one second
// before 2001 began.
TEST(PropertyListValue, PrintsAsOldStyleText) {
  const Value value = Value::dictionary({
      {"a", Value::array({Value::integer(1), Value::real(2.5)})},
      {"b c", Value::string("say \"hi\"")},
      {"d", Value::data({0x00, 0xAB})},
      {"e", Value::date(-1)},
      {"f", Value::boolean(true)},
  });
  std::ostringstream out;
  out << value;
  EXPECT_EQ(out.str(),
            "{\n"
            "    a = (\n"
            "        1,\n"
            "        2.5\n"
            "    );\n"
            "    \"b c\" = \"say \\\"hi\\\"\";\n"
            "    d = <00ab>;\n"
            "    e = 2000-12-31T23:59:59Z;\n"
            "    f = 1;\n"
            "}");
}

TEST(PropertyListReader, BothFixtureFormatsReadTheSameEntries) {
  const auto binary = PropertyListReader::open(readFixture("store.binary.plist"));
  const auto xml = PropertyListReader::open(readFixture("store.xml.plist"));
  // An ASSERT, because the next lines dereference both readers and would be undefined if one had
  // not opened.
  ASSERT_TRUE(binary && xml);
  EXPECT_TRUE(binary->everyEntryReads());
  EXPECT_TRUE(xml->everyEntryReads());
  const Dictionary entries = binary->readableEntries();
  EXPECT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries, xml->readableEntries());
  // The binary file shares one 3.0 object between "real_whole" and the array.
  EXPECT_EQ(binary->valueForKey("array"),
            Value::array({Value::integer(1), Value::string("two"), Value::real(3.0)}));
  // From 2001-01-01 to 2024-05-01 is 8521 days, or 736214400 seconds. Adding 28920 for 08:02 gives
  // 736243320.
  EXPECT_EQ(binary->valueForKey("date"), Value::date(736243320.0));
  EXPECT_EQ(xml->valueForKey("text_emoji"), Value::string("\U0001F642"));
}

// These are defects for which open() itself must refuse, since without a sound frame and top
// dictionary no entry could be located.
TEST(PropertyListReader, RejectsABrokenBinaryFrame) {
  // The valid list is 50 bytes: header 0 to 7, dictionary at 8, key at 11, integer at 13, offset
  // table from 15 to 17 and trailer from 18. The numbers in the rows below are chosen against this
  // layout.
  const std::string valid = withValue({bytes({0x10, 5})}).encode();
  // Each call starts from a fresh valid list and applies one change, so a refusal can be traced to
  // that change.
  auto tampered = [](auto change) {
    RawBinaryList list = withValue({bytes({0x10, 5})});
    change(list);
    return list.encode();
  };
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", "bplist00"},
      {"other version", "bplist01" + valid.substr(8)},
      {"last byte cut", valid.substr(0, valid.size() - 1)},
      {"trailer cut", valid.substr(0, valid.size() - 32)},
      {"offset size 0", tampered([](RawBinaryList& l) { l.offsetSize = 0; })},
      {"offset size 9", tampered([](RawBinaryList& l) { l.offsetSize = 9; })},
      {"ref size 0", tampered([](RawBinaryList& l) { l.refSize = 0; })},
      {"no objects", tampered([](RawBinaryList& l) { l.objectCount = 0; })},
      {"more objects than the offset table holds",
       tampered([](RawBinaryList& l) { l.objectCount = 4; })},
      {"object count that overflows",
       tampered([](RawBinaryList& l) { l.objectCount = UINT64_MAX; })},
      {"top object past the count", tampered([](RawBinaryList& l) { l.topObject = 3; })},
      {"offset table inside the header",
       tampered([](RawBinaryList& l) { l.offsetTableStart = 4; })},
      {"offset table past the trailer",
       tampered([](RawBinaryList& l) { l.offsetTableStart = 1000; })},
      {"offset table that runs into the trailer",
       tampered([](RawBinaryList& l) { l.offsetTableStart = 16; })},
      {"top object inside the header", tampered([](RawBinaryList& l) {
         // Offset 3 lies within the 8-byte header, where no object can start.
         l.offsetOverrides = {{0, 3}};
       })},
      {"top object in the offset table", tampered([](RawBinaryList& l) {
         // The offset table starts at byte 15, so this offset is the first one past the objects.
         l.offsetOverrides = {{0, 15}};
       })},
      {"top dictionary longer than the objects", tampered([](RawBinaryList& l) {
         // The count 0x7F promises 127 entries, which need 254 reference bytes, while the object
         // supplies two.
         l.objects[0] = bytes({0xDF, 0x10, 0x7F, 1, 2});
       })},
      {"top dictionary count that overflows", tampered([](RawBinaryList& l) {
         // The count is 2^63 - 1, so the references would fill 2^64 - 2 bytes. They start at byte
         // 18, and 18 plus that size wraps around to 16 in 64 bits, which looks like a position
         // inside the file. Sizes must therefore be compared with the space left, not added first.
         l.objects[0] = bytes({0xDF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
       })},
  };
  // Shows that the untampered list opens. Without this, the refusals below could come from a
  // mistake in the helper.
  ASSERT_TRUE(PropertyListReader::open(valid));
  for (const auto& row : cases) {
    EXPECT_FALSE(PropertyListReader::open(row.bytes)) << row.label;
  }
}

// The trailer is found from the end of the data, so a cut file takes other bytes for its trailer.
// The loop tries each length short of the full one, starting with no bytes.
TEST(PropertyListReader, EveryProperPrefixOfABinaryListIsRejected) {
  const std::string full = readFixture("store.binary.plist");
  for (std::size_t size = 0; size < full.size(); ++size) {
    EXPECT_FALSE(PropertyListReader::open(full.substr(0, size))) << size << " bytes";
  }
}

// Each row supplies object 2, the value of "k", and may add objects from 3 on for references.
// Unsupported or damaged objects read as absent, which lets one loop compare both outcomes.
TEST(PropertyListReader, ReadsEachBinaryObjectKindOrRefusesIt) {
  // 0x14 marks a 16-byte integer, given here as its upper and lower 64 bits. Upper 0 with lower
  // 2^64 - 1 is the largest value that fits, and upper 1 with lower 0 is 2^64, one too many. All
  // bits set is -1.
  const auto big16 = [](std::uint64_t high, std::uint64_t low) {
    std::string object = bytes({0x14});
    RawBinaryList::appendBigEndian(object, high, 8);
    RawBinaryList::appendBigEndian(object, low, 8);
    return object;
  };
  // Integers of 1, 2 and 4 bytes are unsigned and those of 8 bytes are signed, so four bytes of FF
  // give 4294967295 but eight give -1. A low half of 0xF in a marker says that the length follows
  // as an integer object. A repeated reference is allowed; a reference back to an object still
  // being read is a cycle and is refused.
  const struct {
    const char* label;
    std::vector<std::string> objects;
    std::optional<Value> expected;
  } cases[] = {
      {"1-byte integer is unsigned", {bytes({0x10, 0xFF})}, Value::integer(255)},
      {"2-byte integer", {bytes({0x11, 0x01, 0x00})}, Value::integer(256)},
      {"4-byte integer is unsigned",
       {bytes({0x12, 0xFF, 0xFF, 0xFF, 0xFF})},
       Value::integer(4294967295)},
      {"8-byte integer is signed",
       {bytes({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
       Value::integer(-1)},
      {"16-byte 2^64-1", {big16(0, UINT64_MAX)}, Value::unsignedInteger(UINT64_MAX)},
      {"16-byte -1", {big16(UINT64_MAX, UINT64_MAX)}, Value::integer(-1)},
      {"16-byte 2^64", {big16(1, 0)}, std::nullopt},
      {"16-byte below -2^63", {big16(UINT64_MAX, 1)}, std::nullopt},
      {"32-byte integer", {bytes({0x15}) + std::string(32, '\0')}, std::nullopt},
      {"integer cut short", {bytes({0x13, 0x01})}, std::nullopt},
      {"4-byte real", {bytes({0x22, 0x40, 0x20, 0x00, 0x00})}, Value::real(2.5)},
      {"8-byte real", {bytes({0x23, 0x40, 0x04, 0, 0, 0, 0, 0, 0})}, Value::real(2.5)},
      {"2-byte real", {bytes({0x21, 0x40, 0x20})}, std::nullopt},
      {"date", {bytes({0x33, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0})}, Value::date(-1.0)},
      {"date with another size", {bytes({0x32, 0x3F, 0x80, 0, 0})}, std::nullopt},
      {"true", {bytes({0x09})}, Value::boolean(true)},
      {"false", {bytes({0x08})}, Value::boolean(false)},
      {"null", {bytes({0x00})}, std::nullopt},
      {"fill", {bytes({0x0F})}, std::nullopt},
      {"data", {bytes({0x42, 0x00, 0xFF})}, Value::data({0x00, 0xFF})},
      {"ASCII string", {bytes({0x52, 'i', 'n'})}, Value::string("in")},
      {"ASCII string with a high byte", {bytes({0x52, 'i', 0xE9})}, std::nullopt},
      {"string longer than the objects", {bytes({0x5E, 'a'})}, std::nullopt},
      {"long string with its length as an integer",
       {bytes({0x5F, 0x10, 0x10}) + std::string(16, 'x')},
       Value::string(std::string(16, 'x'))},
      {"long length that is not an integer", {bytes({0x5F, 0x22, 0x10}) + "xxxx"}, std::nullopt},
      {"long length past the objects",
       {bytes({0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'})},
       std::nullopt},
      {"UTF-8 string marker", {bytes({0x72, 'i', 'n'})}, std::nullopt},
      {"UID", {bytes({0x80, 0x01})}, std::nullopt},
      {"set", {bytes({0xC1, 0x03}), bytes({0x10, 1})}, std::nullopt},
      {"array",
       {bytes({0xA2, 0x03, 0x04}), bytes({0x10, 1}), bytes({0x51, 'x'})},
       Value::array({Value::integer(1), Value::string("x")})},
      {"array with a reference past the objects", {bytes({0xA1, 0x09})}, std::nullopt},
      {"array count past the objects",
       {bytes({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03})},
       std::nullopt},
      {"array holding itself", {bytes({0xA1, 0x02})}, std::nullopt},
      {"arrays holding each other", {bytes({0xA1, 0x03}), bytes({0xA1, 0x02})}, std::nullopt},
      {"dictionary holding itself", {bytes({0xD1, 0x01, 0x02})}, std::nullopt},
      {"dictionary with a non-string key",
       {bytes({0xD1, 0x03, 0x03}), bytes({0x10, 1})},
       std::nullopt},
      {"shared element is not a cycle",
       {bytes({0xA2, 0x03, 0x03}), bytes({0x10, 1})},
       Value::array({Value::integer(1), Value::integer(1)})},
  };
  for (const auto& row : cases) {
    const auto list = PropertyListReader::open(withValue(row.objects).encode());
    // Opening must succeed even for damaged values, because open() does not judge the objects
    // behind an entry. Their refusal shows up in the lookup.
    ASSERT_TRUE(list) << row.label;
    EXPECT_EQ(list->valueForKey("k"), row.expected) << row.label;
  }
}

// The dictionary and its key are intact here and only the value's offset is wrong, so the list
// opens and the lookup finds no value.
TEST(PropertyListReader, ValueOffsetsOutsideTheObjectsReadAsAbsent) {
  const struct {
    const char* label;
    std::uint64_t offset;
  } cases[] = {{"inside the header", 2}, {"in the offset table", 14}, {"past the end", 900}};
  for (const auto& row : cases) {
    RawBinaryList list = withValue({bytes({0x10, 5})});
    // Object 2 is the value of "k". Offset 2 points into the header, and 900 lies far beyond this
    // 50-byte list.
    list.offsetOverrides = {{2, row.offset}};
    const auto reader = PropertyListReader::open(list.encode());
    ASSERT_TRUE(reader) << row.label;
    EXPECT_EQ(reader->valueForKey("k"), std::nullopt) << row.label;
  }
}

// Both parsers must stop at the same depth, or a list could read in one format and not in the
// other. The limit itself is accepted and one level more reads as absent.
TEST(PropertyListReader, CapsNestingDepthInBothFormats) {
  const int deepest = static_cast<int>(PropertyListReader::maxNestingDepth);
  for (const int depth : {deepest, deepest + 1}) {
    const std::optional<Value> expected =
        depth <= deepest ? std::optional(nestedValue(depth)) : std::nullopt;
    // The list opens at either depth, because the limit applies to the value and is met when the
    // value is decoded.
    const auto binary = PropertyListReader::open(nestedArrays(depth).encode());
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->valueForKey("k"), expected) << "binary, depth " << depth;

    // The same chain in XML: one opening tag per level, the integer 7, then as many closing tags.
    // The plist and dict around it match the outer dictionary of the binary list, so both formats
    // count from the same place.
    std::string xml = "<plist><dict><key>k</key>";
    for (int i = 0; i < depth; ++i) xml += "<array>";
    xml += "<integer>7</integer>";
    for (int i = 0; i < depth; ++i) xml += "</array>";
    xml += "</dict></plist>";
    const auto document = PropertyListReader::open(xml);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->valueForKey("k"), expected) << "XML, depth " << depth;
  }
}

TEST(PropertyListReader, RefusesSharedContainersThatExpandWithoutBound) {
  // 60 arrays, each holding the next one twice: 2^60 leaves from a few hundred bytes.
  std::vector<std::string> rest;
  // Array i is object 2 + i and names object 3 + i twice. References run forward, so there is no
  // cycle to detect, and only a bound on the total amount decoded can end the expansion.
  for (int i = 0; i < 60; ++i) rest.push_back(bytes({0xA2, 3 + i, 3 + i}));
  rest.push_back(bytes({0x10, 1}));
  const auto list = PropertyListReader::open(withValue(rest).encode());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->valueForKey("k"), std::nullopt);
  // Checking the whole list must come to the same refusal, and must do so without expanding the
  // arrays.
  EXPECT_FALSE(list->everyEntryReads());
}

// The count in a UTF-16 marker is in units of two bytes, so 0x62 is followed by four bytes. Each
// surrogate without its partner becomes one U+FFFD and its neighbours are kept, so a stray high
// surrogate before "A" leaves the "A" in place.
TEST(PropertyListReader, Utf16StringsBecomeUtf8WithUnpairedSurrogatesReplaced) {
  // D83D DE42 is a proper pair: 0x3D shifted left by 10, plus 0x242, plus 0x10000 gives U+1F642.
  // The same two units in the opposite order are two lone surrogates, hence two replacements.
  const struct {
    const char* label;
    std::string object;
    std::string expected;
  } cases[] = {
      {"Arabic", bytes({0x62, 0x06, 0x45, 0x06, 0x2F}), "\u0645\u062F"},
      {"surrogate pair", bytes({0x62, 0xD8, 0x3D, 0xDE, 0x42}), "\U0001F642"},
      {"high surrogate, then a letter", bytes({0x62, 0xD8, 0x3D, 0x00, 'A'}), "\uFFFDA"},
      {"low surrogate alone", bytes({0x61, 0xDE, 0x42}), "\uFFFD"},
      {"high surrogate at the end", bytes({0x62, 0x00, 'A', 0xD8, 0x3D}), "A\uFFFD"},
      {"pair in the wrong order", bytes({0x62, 0xDE, 0x42, 0xD8, 0x3D}), "\uFFFD\uFFFD"},
      {"NUL", bytes({0x61, 0x00, 0x00}), std::string(1, '\0')},
      {"empty", bytes({0x60}), ""},
  };
  for (const auto& row : cases) {
    const auto list = PropertyListReader::open(withValue({row.object}).encode());
    ASSERT_TRUE(list) << row.label;
    EXPECT_EQ(list->valueForKey("k"), Value::string(row.expected)) << row.label;
  }
}

TEST(PropertyListReader, MatchesKeysStoredAsUtf16) {
  RawBinaryList list;
  // The key is three 16-bit units, U+0645 and a surrogate pair, but the query arrives as UTF-8.
  // Matching has to compare characters across the two encodings, not bytes.
  list.objects = {bytes({0xD1, 0x01, 0x02}), bytes({0x63, 0x06, 0x45, 0xD8, 0x3D, 0xDE, 0x42}),
                  bytes({0x10, 9})};
  const auto reader = PropertyListReader::open(list.encode());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->valueForKey("\u0645\U0001F642"), Value::integer(9));
  // A query that is only the beginning of the stored key must not match.
  EXPECT_EQ(reader->valueForKey("\u0645"), std::nullopt);
  EXPECT_EQ(reader->readableEntries(), (Dictionary{{"\u0645\U0001F642", Value::integer(9)}}));
}

// { "f0": 0, "f1": 1, ..., <key>: filler }: past 32 entries lookups go through the key index.
std::string dictionaryEndingWithKey(const std::string& keyObject, int filler) {
  RawBinaryList list;
  const int entries = filler + 1;
  // A count up to 14 fits into the low half of the marker. From 15 on, that half is 0xF and the
  // count follows as a one-byte integer, so 41 entries are written DF 10 29.
  list.objects.push_back(entries < 15 ? bytes({0xD0 | entries}) : bytes({0xDF, 0x10, entries}));
  // References 1 to entries are the keys and the next entries references are the values. Objects
  // must therefore be appended in that order: filler keys, the given key, then the integers.
  for (int i = 1; i <= 2 * entries; ++i) list.objects[0].push_back(static_cast<char>(i));
  for (int i = 0; i < filler; ++i) {
    // Appended rather than "f" + ...: GCC 12's -Wrestrict misreads that operator+ in Release.
    std::string key = "f";
    key += std::to_string(i);
    list.objects.push_back(bytes({0x50 | static_cast<int>(key.size())}) + key);
  }
  list.objects.push_back(keyObject);
  // Value i belongs to key i, so the given key, which comes last, has the value filler. With
  // filler 0 it is the sole entry and its value is 0.
  for (int i = 0; i < entries; ++i) list.objects.push_back(bytes({0x10, i}));
  return list.encode();
}

// A key may be stored as ASCII, in the long-length form or as UTF-16, and it matches by its text
// in each. Objects that are not strings never match, not even when their bytes happen to spell the
// query.
TEST(PropertyListReader, FindsKeysInEveryStringFormAndNoOtherKind) {
  const struct {
    const char* label;
    std::string keyObject;
    std::string query;
    bool matches;
    // Tells whether the key reads as text at all. A row with matches false and isText true has a
    // sound key that merely differs from the query.
    bool isText = true;
  } cases[] = {
      {"ASCII", bytes({0x53, 'a', 'b', 'c'}), "abc", true},
      {"ASCII with a longer query", bytes({0x53, 'a', 'b', 'c'}), "abcd", false},
      {"ASCII in the long form", bytes({0x5F, 0x10, 0x03, 'a', 'b', 'c'}), "abc", true},
      {"long key", bytes({0x5F, 0x10, 0x14}) + std::string(20, 'x'), std::string(20, 'x'), true},
      {"long key, other last byte", bytes({0x5F, 0x10, 0x14}) + std::string(20, 'x'),
       std::string(19, 'x') + "y", false},
      {"long key with a 2-byte length", bytes({0x5F, 0x11, 0x00, 0x14}) + std::string(20, 'x'),
       std::string(20, 'x'), true},
      {"UTF-16 holding ASCII", bytes({0x63, 0, 'a', 0, 'b', 0, 'c'}), "abc", true},
      {"UTF-16 Arabic", bytes({0x61, 0x06, 0x45}), "\u0645", true},
      {"empty key", bytes({0x50}), "", true},
      {"ASCII with a high byte", bytes({0x51, 0xE9}), "\xE9", false, false},
      {"true as a key", bytes({0x09}), "", false, false},
      {"integer as a key", bytes({0x10, 0x00}), "", false, false},
      {"data as a key", bytes({0x43, 'a', 'b', 'c'}), "abc", false, false},
  };
  // With filler 0 the dictionary has one entry, and with 40 it has 41, which is past the 32 where
  // the key index takes over. Both ways of finding a key must agree on each row.
  for (const int filler : {0, 40}) {
    for (const auto& row : cases) {
      const auto reader = PropertyListReader::open(dictionaryEndingWithKey(row.keyObject, filler));
      ASSERT_TRUE(reader) << row.label;
      const std::optional<Value> expected =
          row.matches ? std::optional(Value::integer(filler)) : std::nullopt;
      EXPECT_EQ(reader->valueForKey(row.query), expected) << row.label << ", " << filler;
      EXPECT_EQ(reader->readableEntries().count(row.query) == 1, row.matches)
          << row.label << ", " << filler;
      // An entry whose key is not text cannot be handed over, so the list does not count as fully
      // readable. A query that merely fails to match has no such effect.
      EXPECT_EQ(reader->everyEntryReads(), row.isText) << row.label << ", " << filler;
      if (filler > 0) {
        // An unusual or unreadable key at the end must not spoil the index for its neighbours.
        EXPECT_EQ(reader->valueForKey("f7"), Value::integer(7)) << row.label;
      }
    }
  }
}

// The query has exactly the bytes of the stored key and still finds nothing, because the key is
// judged as UTF-8 before it is compared. The document opens, and the entry is missing from the
// listing and counts as unread.
TEST(PropertyListReader, XmlKeysThatAreNotUtf8NeverMatch) {
  const auto reader =
      PropertyListReader::open("<plist><dict><key>\xE9</key><true/></dict></plist>");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->valueForKey("\xE9"), std::nullopt);
  EXPECT_TRUE(reader->readableEntries().empty());
  EXPECT_FALSE(reader->everyEntryReads());
}

TEST(PropertyListReader, AMalformedEntryHidesOnlyItself) {
  // { "a": 1, "bad": <reference past the objects>, "z": 2, "a": 3 }
  RawBinaryList list;
  // Four key references come first, 1 2 3 1, then four value references, 4 9 5 6. Objects are
  // numbered 0 to 6, so 9 points at nothing, and key object 1 is used twice, with the values 1 and
  // 3.
  list.objects = {bytes({0xD4, 1, 2, 3, 1, 4, 9, 5, 6}),
                  bytes({0x51, 'a'}),
                  bytes({0x53, 'b', 'a', 'd'}),
                  bytes({0x51, 'z'}),
                  bytes({0x10, 1}),
                  bytes({0x10, 2}),
                  bytes({0x10, 3})};
  const auto reader = PropertyListReader::open(list.encode());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->valueForKey("a"), Value::integer(1));  // the first of duplicate keys
  EXPECT_EQ(reader->valueForKey("bad"), std::nullopt);
  EXPECT_EQ(reader->valueForKey("z"), Value::integer(2));
  // The listing agrees with the lookups: the first "a" wins, and "bad" is left out without hiding
  // "z", which comes after it.
  EXPECT_EQ(reader->readableEntries(),
            (Dictionary{{"a", Value::integer(1)}, {"z", Value::integer(2)}}));
  EXPECT_FALSE(reader->everyEntryReads());
}

// A marker with its count, the count following as a 4-byte integer when it needs one.
std::string marker(int type, std::size_t count) {
  // The upper half of the byte is the type and the lower half the count, or 0xF when the count is
  // 15 or more. marker(0x5, 20) gives 5F 12 00 00 00 14.
  std::string out(1, static_cast<char>(type << 4 | (count < 15 ? count : 0xF)));
  if (count >= 15) {
    // 0x12 marks a 4-byte integer, large enough for the texts of one mebibyte that the tests use.
    out.push_back(0x12);
    RawBinaryList::appendBigEndian(out, count, 4);
  }
  return out;
}

// References to `count` objects from `first` on, or with `step` 0 to one object `count` times.
std::string refs(std::size_t first, std::size_t count, int refSize, std::size_t step = 1) {
  std::string out;
  // refs(1, 3, 2) gives 00 01 00 02 00 03, while step 0 writes first each time and so makes many
  // entries share one object.
  for (std::size_t i = 0; i < count; ++i)
    RawBinaryList::appendBigEndian(out, first + i * step, refSize);
  return out;
}

// The bytes of a value's texts and data: what decoding it allocated for them.
std::size_t textBytes(const Value& value) {
  // Sums recursively over arrays and dictionaries, counting a dictionary's keys as text too.
  // Numbers, dates and booleans add nothing, and a shared text counts once for each place it was
  // decoded into.
  if (const auto* text = value.getIf<std::string>()) return text->size();
  if (const auto* data = value.getIf<Value::Data>()) return data->size();
  std::size_t total = 0;
  if (const auto* elements = value.getIf<Array>()) {
    for (const Value& element : *elements) total += textBytes(element);
  }
  if (const auto* entries = value.getIf<Dictionary>()) {
    for (const auto& [key, element] : *entries) total += key.size() + textBytes(element);
  }
  return total;
}

// Entries that share one object are each judged as a lookup would judge them, but the listing as
// a whole decodes at most two lookups' worth: all it hands over stays in proportion to the file,
// and what it has no budget left for is told apart from what does not read.
TEST(PropertyListReader, AListingDecodesAtMostTwoLookupsWorthHoweverItsEntriesShare) {
  using Listed = PropertyListReader::Listed;
  constexpr std::size_t kText = std::size_t{1} << 20;
  // 200 keys "k000"... whose values are one 1 MiB text: 200 MiB decoded one at a time before.
  RawBinaryList shared;
  shared.refSize = 2;
  shared.offsetSize = 4;
  // Keys are objects 1 to 200, and the 200 value references all name object 201, the text. The
  // file stays a little over 1 MiB while its full listing would need 200.
  shared.objects = {marker(0xD, 200) + refs(1, 200, 2) + refs(201, 200, 2, 0)};
  for (int i = 0; i < 200; ++i) {
    // Room for k, three digits and the terminating NUL that snprintf writes. The marker 0x54 below
    // states the four characters without the NUL.
    char key[5];
    std::snprintf(key, sizeof key, "k%03d", i);
    shared.objects.push_back(bytes({0x54}) + key);
  }
  shared.objects.push_back(marker(0x5, kText) + std::string(kText, 'x'));
  // { "a": [the text x 3], "b": the text, "c": 1 }: "a" is past a lookup's budget on its own.
  RawBinaryList pastOne;
  // The integer stored after the 1 MiB text has an offset beyond 65535, which the helper's default
  // of two bytes cannot express.
  pastOne.offsetSize = 4;
  // Key "a" holds object 4, an array naming the text three times, so it needs 3 MiB. A lookup may
  // decode the size of the file plus the allowance of 1 MiB, about 2 MiB here, so "a" is
  // unreadable even alone, while "b" and "c" fit.
  pastOne.objects = {bytes({0xD3, 1, 2, 3, 4, 5, 6}),
                     bytes({0x51, 'a'}),
                     bytes({0x51, 'b'}),
                     bytes({0x51, 'c'}),
                     bytes({0xA3, 5, 5, 5}),
                     marker(0x5, kText) + std::string(kText, 'y'),
                     bytes({0x10, 1})};
  const struct {
    const char* label;
    std::string list;
    std::map<Listed, std::size_t> atLeast;  // entries listed so
    // Together with atLeast this brackets the counts rather than fixing them. An outcome that a
    // map leaves out has no bound on that side.
    std::map<Listed, std::size_t> atMost;
  } cases[] = {
      {"200 values that are one 1 MiB text",
       shared.encode(),
       {{Listed::read, 2}, {Listed::notDecoded, 1}},
       {{Listed::read, 199}, {Listed::unreadable, 0}}},
      {"an entry past a lookup's budget beside others",
       pastOne.encode(),
       {{Listed::read, 2}, {Listed::unreadable, 1}},
       {{Listed::read, 2}, {Listed::unreadable, 1}, {Listed::notDecoded, 0}}},
  };
  for (const auto& row : cases) {
    const auto reader = PropertyListReader::open(row.list);
    ASSERT_TRUE(reader) << row.label;
    std::map<Listed, std::size_t> counts;
    std::size_t decoded = 0;
    Dictionary read;
    const std::size_t unreadKeys =
        reader->forEachEntry([&](const std::string& key, std::optional<Value> value, Listed how) {
          ++counts[how];
          // The key is charged along with the value, so that the total covers what the listing
          // hands over in text and data.
          decoded += key.size() + (value ? textBytes(*value) : 0);
          // A value comes exactly with the outcome read. For the other two outcomes the callback
          // gets the key alone.
          EXPECT_EQ(value.has_value(), how == Listed::read) << row.label << ": " << key;
          // A lookup reads what the listing read and what it had no budget left for.
          const auto alone = reader->valueForKey(key);
          // This separates the two failures: an unreadable entry fails in a lookup of its own as
          // well, whereas one not decoded reads when asked for alone, since each lookup has its
          // own budget.
          EXPECT_EQ(alone.has_value(), how != Listed::unreadable) << row.label << ": " << key;
          if (value) {
            EXPECT_EQ(alone, value) << row.label << ": " << key;
            // The move comes last, after the comparison with the lookup has used the value.
            read.emplace(key, std::move(*value));
          }
        });
    // The return value counts entries whose key could not be read, which the callback never sees.
    // The keys here are plain ASCII, so it must be zero.
    EXPECT_EQ(unreadKeys, 0u) << row.label;
    EXPECT_LE(decoded, 2 * (row.list.size() + PropertyListReader::expansionAllowance)) << row.label;
    // Indexing the map yields 0 for an outcome that never occurred, so a bound of 0 is checked
    // like the others.
    for (const auto& [how, least] : row.atLeast) EXPECT_GE(counts[how], least) << row.label;
    for (const auto& [how, most] : row.atMost) EXPECT_LE(counts[how], most) << row.label;
    EXPECT_EQ(reader->readableEntries(), read) << row.label;
    // False in both rows, though for different reasons: 200 large entries exceed the common budget
    // together, and "a" exceeds a lookup's budget by itself.
    EXPECT_FALSE(reader->everyEntryReads()) << row.label;
  }
}

// An array or string at the top is a valid list without entries. It opens, finds nothing even when
// it contains the text "k", and counts as fully read because there is no entry that could fail.
TEST(PropertyListReader, TopLevelObjectsOtherThanDictionariesHaveNoKeys) {
  RawBinaryList binary;
  binary.objects = {bytes({0xA1, 0x01}), bytes({0x51, 'k'})};
  for (const std::string& document :
       {binary.encode(), std::string("<plist><array><string>k</string></array></plist>"),
        std::string("<plist><string>k</string></plist>")}) {
    const auto reader = PropertyListReader::open(document);
    ASSERT_TRUE(reader) << document;
    EXPECT_EQ(reader->valueForKey("k"), std::nullopt);
    EXPECT_TRUE(reader->readableEntries().empty());
    EXPECT_TRUE(reader->everyEntryReads());
  }
}

// Each element is placed as the value of "k" in a sound document, so a bad element must read as
// absent without keeping the document from opening.
TEST(PropertyListReader, ReadsEachXmlValueOrRefusesIt) {
  // Numbers must use up their whole text: surrounding spaces and one sign are allowed, but a
  // fraction, a second number or hexadecimal is refused. Dates need the exact form with T and Z
  // and must exist in the calendar. In the base64 rows AAH+ gives 00 01 FE and /w gives FF, with
  // or without padding. Strings keep their spaces, unlike arrays, where blank text between
  // elements is ignored.
  const struct {
    const char* label;
    std::string element;
    std::optional<Value> expected;
  } cases[] = {
      {"integer", "<integer>12</integer>", Value::integer(12)},
      {"integer with spaces and sign", "<integer> -7 </integer>", Value::integer(-7)},
      {"integer with plus", "<integer>+5</integer>", Value::integer(5)},
      {"minus zero", "<integer>-0</integer>", Value::integer(0)},
      {"2^64-1", "<integer>18446744073709551615</integer>", Value::unsignedInteger(UINT64_MAX)},
      {"2^64", "<integer>18446744073709551616</integer>", std::nullopt},
      {"-2^63", "<integer>-9223372036854775808</integer>", Value::integer(INT64_MIN)},
      {"below -2^63", "<integer>-9223372036854775809</integer>", std::nullopt},
      {"fraction as integer", "<integer>1.5</integer>", std::nullopt},
      {"hexadecimal integer", "<integer>0x10</integer>", std::nullopt},
      {"two integers", "<integer>1 2</integer>", std::nullopt},
      {"empty integer", "<integer/>", std::nullopt},
      {"sign alone", "<integer>-</integer>", std::nullopt},
      {"real", "<real>2.5</real>", Value::real(2.5)},
      {"whole real", "<real>3</real>", Value::real(3.0)},
      {"real with exponent", "<real>-1e3</real>", Value::real(-1000.0)},
      {"real with plus", "<real>+0.5</real>", Value::real(0.5)},
      {"infinity", "<real>-inf</real>", Value::real(-kInfinity)},
      {"plus then minus", "<real>+-1</real>", std::nullopt},
      {"word as real", "<real>abc</real>", std::nullopt},
      {"empty real", "<real></real>", std::nullopt},
      {"date", "<date>2024-05-01T08:02:00Z</date>", Value::date(736243320.0)},
      {"reference date", "<date>2001-01-01T00:00:00Z</date>", Value::date(0.0)},
      {"second before it", "<date>2000-12-31T23:59:59Z</date>", Value::date(-1.0)},
      {"leap day", "<date>2024-02-29T00:00:00Z</date>", Value::date(730857600.0)},
      {"no such day", "<date>2023-02-29T00:00:00Z</date>", std::nullopt},
      {"hour 24", "<date>2024-05-01T24:00:00Z</date>", std::nullopt},
      {"no zone", "<date>2024-05-01T08:02:00</date>", std::nullopt},
      {"date with a space", "<date>2024-05-01 08:02:00Z</date>", std::nullopt},
      {"data", "<data>AAH+/w==</data>", Value::data({0x00, 0x01, 0xFE, 0xFF})},
      {"data without padding", "<data>AAH+/w</data>", Value::data({0x00, 0x01, 0xFE, 0xFF})},
      {"data across lines", "<data>\n\tAAH+\n\t/w==\n</data>",
       Value::data({0x00, 0x01, 0xFE, 0xFF})},
      {"empty data", "<data></data>", Value::data({})},
      {"one sextet", "<data>A</data>", std::nullopt},
      {"data after padding", "<data>AA=A</data>", std::nullopt},
      {"too much padding", "<data>AA===</data>", std::nullopt},
      {"not base64", "<data>@@@@</data>", std::nullopt},
      {"string with entities", "<string> a &amp; b &#x645; </string>",
       Value::string(" a & b \u0645 ")},
      {"blank string", "<string>   </string>", Value::string("   ")},
      {"empty string", "<string/>", Value::string("")},
      {"CDATA", "<string>a<![CDATA[<b>]]>c</string>", Value::string("a<b>c")},
      {"string holding an element", "<string>a<b/></string>", std::nullopt},
      {"string that is not UTF-8", "<string>a\xFF</string>", std::nullopt},
      {"overlong UTF-8", "<string>\xC0\xAF</string>", std::nullopt},
      {"UTF-8 surrogate", "<string>\xED\xA0\x80</string>", std::nullopt},
      {"UTF-8 cut short", "<string>\xD9</string>", std::nullopt},
      {"four-byte UTF-8", "<string>\xF0\x9F\x99\x82</string>", Value::string("\U0001F642")},
      {"true", "<true/>", Value::boolean(true)},
      {"false", "<false></false>", Value::boolean(false)},
      {"true with text", "<true>yes</true>", std::nullopt},
      {"array", "<array> <integer>1</integer> <string>x</string> </array>",
       Value::array({Value::integer(1), Value::string("x")})},
      {"empty array", "<array> </array>", Value::array({})},
      {"array with loose text", "<array>x<integer>1</integer></array>", std::nullopt},
      {"array with a bad element", "<array><integer>x</integer></array>", std::nullopt},
      {"dictionary", "<dict><key>a&amp;b</key><true/></dict>",
       Value::dictionary({{"a&b", Value::boolean(true)}})},
      {"dictionary with a missing value", "<dict><key>a</key></dict>", std::nullopt},
      {"dictionary with a value for a key", "<dict><string>a</string><true/></dict>", std::nullopt},
      {"unknown element", "<uid>1</uid>", std::nullopt},
  };
  for (const auto& row : cases) {
    const auto list = PropertyListReader::open(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key>" +
        row.element + "</dict></plist>");
    // A dictionary inside the value may lack a value of its own and the document still opens. The
    // same flaw in the top dictionary makes open() fail, as RejectsABrokenXmlFrame shows.
    ASSERT_TRUE(list) << row.label;
    EXPECT_EQ(list->valueForKey("k"), row.expected) << row.label;
  }
}

// A document needs one root and one top value of a known kind, and the top dictionary must
// alternate keys and values. The plist element may be left out. Such faults leave no reliable
// pairing of keys and values, so the whole document is refused.
TEST(PropertyListReader, RejectsABrokenXmlFrame) {
  const struct {
    const char* label;
    std::string document;
    bool opens;
  } cases[] = {
      {"plain", "<plist><dict><key>k</key><true/></dict></plist>", true},
      {"without the plist element", "<dict><key>k</key><true/></dict>", true},
      {"with doctype and comment",
       "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><!-- c --><plist><dict/></plist>",
       true},
      {"not XML", "widget_leave = 12;", false},
      {"unclosed element", "<plist><dict><key>k</key><true/></plist>", false},
      {"empty plist", "<plist></plist>", false},
      {"two values", "<plist><dict/><dict/></plist>", false},
      {"text beside the value", "<plist>x<dict/></plist>", false},
      {"unknown top element", "<plist><thing/></plist>", false},
      {"key without a value", "<plist><dict><key>k</key></dict></plist>", false},
      {"value without a key", "<plist><dict><true/><true/></dict></plist>", false},
      {"two roots", "<dict/><dict/>", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(PropertyListReader::open(row.document).has_value(), row.opens) << row.label;
  }
}

// Takes values at the size steps of the format and compares the complete dictionary after reading,
// so a lost, changed or wrongly typed entry fails the test.
TEST(PropertyListWriter, RoundTripsEveryKind) {
  Value::Data bytes300(300);
  // The cast wraps from 255 to 0, so each possible byte value occurs, and 300 bytes need a length
  // too large for one byte.
  for (std::size_t i = 0; i < bytes300.size(); ++i) bytes300[i] = static_cast<std::uint8_t>(i);
  Array twenty;
  // Twenty elements exceed the 14 that a marker can count by itself, so the array needs its count
  // written separately.
  for (int i = 0; i < 20; ++i) twenty.push_back(Value::integer(i * 1000));
  const Dictionary entries = {
      {"int zero", Value::integer(0)},
      {"int 255", Value::integer(255)},
      {"int 256", Value::integer(256)},
      {"int 65536", Value::integer(65536)},
      {"int 2^32", Value::integer(std::int64_t{1} << 32)},
      {"int max", Value::integer(INT64_MAX)},
      {"int -1", Value::integer(-1)},
      {"int min", Value::integer(INT64_MIN)},
      {"int 2^63", Value::unsignedInteger(std::uint64_t{1} << 63)},
      {"int 2^64-1", Value::unsignedInteger(UINT64_MAX)},
      {"real", Value::real(2.5)},
      {"real -0", Value::real(-0.0)},
      {"real inf", Value::real(kInfinity)},
      {"true", Value::boolean(true)},
      {"false", Value::boolean(false)},
      {"date", Value::date(736243320.5)},
      {"data", Value::data(bytes300)},
      {"empty data", Value::data({})},
      {"ascii", Value::string("08:02")},
      {"empty", Value::string("")},
      {"long", Value::string(std::string(300, 'x'))},
      {"arabic", Value::string("\u062D\u0636\u0648\u0631")},
      {"emoji", Value::string("a\U0001F642b")},
      {"nul", Value::string(std::string("a\0b", 3))},
      {"array", Value::array(twenty)},
      {"empty array", Value::array({})},
      {"shared strings", Value::array({Value::dictionary({{"ascii", Value::string("ascii")}}),
                                       Value::dictionary({{"ascii", Value::string("08:02")}})})},
      {"\u0645\u0641\u062A\u0627\u062D", Value::dictionary({})},
  };
  const auto reader = PropertyListReader::open(writeBinaryPropertyList(entries));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->everyEntryReads());
  EXPECT_EQ(reader->readableEntries(), entries);
  // NaN is not equal to itself, so it gets a check of its own.
  const auto nan =
      PropertyListReader::open(writeBinaryPropertyList(Dictionary{{"k", Value::real(kNaN)}}));
  ASSERT_TRUE(nan);
  // The lookup and the cast are dereferenced directly: the ASSERT above covers the opening, and
  // the list holds this one entry.
  EXPECT_TRUE(std::isnan(*nan->valueForKey("k")->getIf<double>()));
}

// Widths follow the reader's rule that short integers are unsigned. 255 fits one byte, -1 needs
// all eight, and 2^64 - 1 needs sixteen because eight bytes would read as -1. Fourteen characters
// fit the marker's own count, while fifteen need a length object.
TEST(PropertyListWriter, WritesEachObjectInItsSmallestForm) {
  // The value is object 2 of { "k": value }: header (8), dictionary (3), key (2), then it.
  const struct {
    const char* label;
    Value value;
    std::string object;
  } cases[] = {
      {"255", Value::integer(255), bytes({0x10, 0xFF})},
      {"256", Value::integer(256), bytes({0x11, 0x01, 0x00})},
      {"65536", Value::integer(65536), bytes({0x12, 0x00, 0x01, 0x00, 0x00})},
      {"2^32", Value::integer(std::int64_t{1} << 32), bytes({0x13, 0, 0, 0, 1, 0, 0, 0, 0})},
      {"-1", Value::integer(-1), bytes({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"2^64-1", Value::unsignedInteger(UINT64_MAX),
       bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"real", Value::real(2.5), bytes({0x23, 0x40, 0x04, 0, 0, 0, 0, 0, 0})},
      {"date", Value::date(-1), bytes({0x33, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0})},
      {"true", Value::boolean(true), bytes({0x09})},
      {"ASCII", Value::string("in"), bytes({0x52, 'i', 'n'})},
      {"14 characters", Value::string(std::string(14, 'x')), bytes({0x5E}) + std::string(14, 'x')},
      {"15 characters", Value::string(std::string(15, 'x')),
       bytes({0x5F, 0x10, 0x0F}) + std::string(15, 'x')},
      {"non-ASCII as UTF-16", Value::string("\u0645"), bytes({0x61, 0x06, 0x45})},
      {"ill-formed UTF-8", Value::string("\xFF"), bytes({0x61, 0xFF, 0xFD})},
      {"data", Value::data({0xAB}), bytes({0x41, 0xAB})},
  };
  for (const auto& row : cases) {
    const std::string out = writeBinaryPropertyList(Dictionary{{"k", row.value}});
    EXPECT_EQ(out.substr(13, row.object.size()), row.object) << row.label;
    // After the value come three offsets of one byte each and the 32-byte trailer. The exact total
    // shows that nothing else was written and that offsets take their smallest width too.
    EXPECT_EQ(out.size(), 13 + row.object.size() + 3 + 32) << row.label;
  }
}

// A round trip through the project's own reader would not notice a mistake that both sides share.
// Comparing whole files with another writer's output also fixes the order of objects and the
// chosen widths.
TEST(PropertyListWriter, WritesTheSameBytesAsAnIndependentWriter) {
  // fuzz/corpus/store_reader_fuzz/three_keys.binary.plist comes from Python's plistlib.
  std::ifstream in(
      std::string(TOVAL_SOURCE_DIR) + "/fuzz/corpus/store_reader_fuzz/three_keys.binary.plist",
      std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  // A missing file reads as empty, so this stops the test with a clear cause before the
  // comparison.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(writeBinaryPropertyList(Dictionary{{"widget_leave", Value::integer(12)},
                                               {"widget_att_state", Value::string("in")},
                                               {"widget_att_time", Value::string("08:02")}}),
            expected);
}

// With 127 entries there are 255 objects and the highest reference is 254, which fits one byte.
// With 128 there are 257, and reference 256 needs two.
TEST(PropertyListWriter, ReferenceSizeGrowsOnlyPastTwoHundredFiftySixObjects) {
  // A dictionary of n entries is 1 + 2n objects; references count from 0.
  const struct {
    int entries;
    int refSize;
  } cases[] = {{127, 1}, {128, 2}};
  for (const auto& row : cases) {
    Dictionary entries;
    for (int i = 0; i < row.entries; ++i) entries.emplace(std::to_string(i), Value::integer(i));
    const std::string out = writeBinaryPropertyList(entries);
    // The trailer is the last 32 bytes and its byte 7 holds the reference size, after six zero
    // bytes and the offset size.
    EXPECT_EQ(out[out.size() - 32 + 7], row.refSize) << row.entries << " entries";
    const auto reader = PropertyListReader::open(out);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->readableEntries(), entries);
  }
}

// Counts without overlaps.
std::size_t occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  // The search resumes after the whole match, so "aa" occurs once in "aaa". The needle must not be
  // empty, because the position would then never advance.
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Gives the bytes a binary list stores for non-ASCII text, high byte first, so U+0645 becomes 06
// 45. This lets a test search the file for the text as it is held there.
std::string utf16BigEndian(const std::string& utf8) {
  std::string out;
  const std::u16string units = *toUtf16(utf8, IllFormed::replace);
  for (const char16_t unit : units) {
    RawBinaryList::appendBigEndian(out, unit, 2);
  }
  return out;
}

// Works on strings rather than single characters, because an Arabic letter takes two bytes in
// UTF-8. Reserving first avoids repeated growth for texts of megabytes.
std::string repeated(const std::string& unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Whatever the writer writes, the reader takes back whole, the way a rewrite reads it: equal
// texts are shared only while their repeats keep within the reader's allowance, and a text is
// counted as the file stores it. Each row sits at one of the reader's limits.
TEST(PropertyListWriter, WhatItWritesReadsBackWholeAtTheReadersLimits) {
  // 64 KiB repeated 16 times after its first is exactly the allowance.
  const std::string ascii(std::size_t{64} << 10, 'x');
  // The rows below depend on this number. If the allowance changes, compilation stops here, rather
  // than the rows quietly moving away from the limit.
  static_assert(PropertyListReader::expansionAllowance == 16 * (std::size_t{64} << 10));
  const std::string arabic = repeated("\u062D", 50000);  // 100 KB, as UTF-8 and as UTF-16
  // Puts one text under many keys, so the number of repeats is one less than the number of keys.
  const auto under = [](std::size_t keys, const std::string& text) {
    Dictionary entries;
    for (std::size_t i = 0; i < keys; ++i) {
      entries.emplace("key" + std::to_string(i), Value::string(text));
    }
    return entries;
  };
  // 18 keys mean 17 repeats, one too many, so the text is written twice. For the 100,000-byte
  // Arabic text, ten repeats fit into 1,048,576 bytes and eleven do not, so 12 keys also need two
  // copies. The 3 MB text is charged as stored: with the allowance about 4.05 MB may be decoded,
  // which three bytes a unit, 4.5 MB, would exceed.
  const struct {
    const char* label;
    Dictionary entries;
    std::string stored;  // the text as the file holds it
    std::size_t copies;  // how often it is written
  } cases[] = {
      {"an ASCII text under 17 keys, its repeats the whole allowance", under(17, ascii), ascii, 1},
      {"under 18 keys, one repeat past it", under(18, ascii), ascii, 2},
      {"a 100 KB Arabic text under 12 keys", under(12, arabic), utf16BigEndian(arabic), 2},
      {"a 3 MB Arabic text, past the allowance as UTF-8 counted three bytes a unit",
       under(1, repeated("\u062D", 1500000)), utf16BigEndian(repeated("\u062D", 1500000)), 1},
      {"the text also as a key and inside a dictionary",
       {{ascii, Value::string(ascii)},
        {"nested", Value::dictionary({{ascii, Value::array({Value::string(ascii)})}})}},
       ascii,
       1},
  };
  for (const auto& row : cases) {
    const std::string file = writeBinaryPropertyList(row.entries);
    // Shows how far sharing went: too few copies would break the reader's limit, and too many
    // would waste space that sharing was meant to save.
    EXPECT_EQ(occurrences(file, row.stored), row.copies) << row.label;
    const auto reader = PropertyListReader::open(file);
    ASSERT_TRUE(reader) << row.label;
    EXPECT_TRUE(reader->everyEntryReads()) << row.label;
    EXPECT_EQ(reader->readableEntries(), row.entries) << row.label;
    // Lookups are checked one by one as well, since they decode under a budget of their own, apart
    // from the listing's.
    for (const auto& [key, value] : row.entries) {
      EXPECT_EQ(reader->valueForKey(key), value) << row.label << ": " << key;
    }
  }
}

// The reader keeps to the same rule: a list whose one text repeats past the allowance is refused
// whole, one exactly at it is taken, and each of their entries reads alone either way.
TEST(PropertyListReader, AWholeListMayRepeatItsTextsByTheAllowanceAndNoMore) {
  // One 64 KiB text under every key: 16 repeats are the allowance.
  const std::string text(std::size_t{64} << 10, 'x');
  // The first use of the text is free and the others are repeats, so 17 keys make 16 repeats of 64
  // KiB, exactly the allowance, and 18 keys go past it.
  const struct {
    std::size_t keys;
    bool readsWhole;
  } cases[] = {{17, true}, {18, false}};
  for (const auto& row : cases) {
    RawBinaryList list;
    list.offsetSize = 4;
    // Keys are objects 1 to row.keys, and each value reference names the next object, the single
    // text appended after the loop.
    list.objects = {marker(0xD, row.keys) + refs(1, row.keys, 1) +
                    refs(row.keys + 1, row.keys, 1, 0)};
    for (std::size_t i = 0; i < row.keys; ++i) {
      // Keys are single letters from "a" on, which keeps them distinct for the 17 or 18 entries
      // used.
      list.objects.push_back(bytes({0x51, static_cast<int>('a' + i)}));
    }
    list.objects.push_back(marker(0x5, text.size()) + text);
    const auto reader = PropertyListReader::open(list.encode());
    ASSERT_TRUE(reader) << row.keys;
    EXPECT_EQ(reader->everyEntryReads(), row.readsWhole) << row.keys;
    EXPECT_EQ(reader->valueForKey("a"), Value::string(text)) << row.keys;
    // The last key is "q" or "r". Checking it beside "a" shows that the first and last entries
    // both read alone, even in the list that is refused as a whole.
    EXPECT_EQ(reader->valueForKey(std::string(1, static_cast<char>('a' + row.keys - 1))),
              Value::string(text))
        << row.keys;
  }
}

// The writer throws at the depth where the reader would give up, so a value too deep is reported
// when it is written and not found missing later. The limit itself must still be writable.
TEST(PropertyListWriter, RefusesWhatTheReaderWouldRefuse) {
  const int deepest = static_cast<int>(PropertyListReader::maxNestingDepth);
  EXPECT_NO_THROW(writeBinaryPropertyList(Dictionary{{"k", nestedValue(deepest)}}));
  EXPECT_THROW(writeBinaryPropertyList(Dictionary{{"k", nestedValue(deepest + 1)}}),
               std::invalid_argument);
}

}  // namespace
}  // namespace foundation
