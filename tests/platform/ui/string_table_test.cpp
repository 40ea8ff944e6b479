/*
 * Checks how strings-file text becomes a table, how keys turn into shown text, and how a table is
 * picked from a bundle folder. The parse tests hand text straight to StringTable::parse and
 * compare the entries or, for bad syntax, the line and message of the thrown error. The lookup
 * test builds its table from a map, so it does not depend on the parser. The loading tests write
 * real files into a temporary folder and capture stderr, because a malformed table yields null and
 * a warning there instead of an exception.
 */
#include "platform/ui/string_table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ui {
namespace {

using Entries = std::map<std::string, std::string>;

// Leaves an absent key out of the result, so a missing entry shows up as a difference between the
// two maps. Entries under other keys go unseen here, which is why the caller also compares the
// table's size.
Entries entriesOf(const StringTable& table, const std::vector<std::string>& keys) {
  Entries out;
  for (const auto& key : keys) {
    if (auto value = table.lookUp(key)) out[key] = *value;
  }
  return out;
}

struct ParseCase {
  std::string name;
  std::string text;
  Entries expected;
};

TEST(StringTableTest, ParsesTheStringsFormat) {
  const std::vector<ParseCase> cases = {
      {"empty", "", {}},
      {"only comments and space", "/* a */ // b\n\n\t", {}},
      {"one entry", R"("k" = "v";)", {{"k", "v"}}},
      {"Arabic text", "\"توفال\" = \"توفال\";", {{"توفال", "توفال"}}},
      {"spacing and line breaks around tokens", "\n \"k\"\n=\n\"v\"\n;\n", {{"k", "v"}}},
      {"block and line comments",
       "/* header\n  * more */\n\"a\" = \"1\"; // trailing\n"
       "// \"b\" = \"2\";\n\"c\" /* inside */ = \"3\";",
       {{"a", "1"}, {"c", "3"}}},
      {"comment markers inside strings are text",
       R"("a" = "x // y /* z */";)",
       {{"a", "x // y /* z */"}}},
      {"escapes", R"("k" = "q\" b\\ n\n t\t r\r s\'";)", {{"k", "q\" b\\ n\n t\t r\r s'"}}},
      {"unicode escapes", R"("k" = "\u0041\U062A";)", {{"k", "Aت"}}},
      {"surrogate pair", R"("k" = "\uD83D\uDE00";)", {{"k", "\xF0\x9F\x98\x80"}}},
      {"unquoted key and value", "key_1 = value.2-x;", {{"key_1", "value.2-x"}}},
      {"a key alone stands for itself", R"("same";)", {{"same", "same"}}},
      {"a string may span lines", "\"k\" = \"two\nlines\";", {{"k", "two\nlines"}}},
      {"the last duplicate wins", R"("k" = "1"; "k" = "2";)", {{"k", "2"}}},
      {"a byte order mark is skipped", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
      {"percent signs are kept as written",
       R"("%@ left" = "%@ متبقي";)",
       {{"%@ left", "%@ متبقي"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : c.expected) keys.push_back(key);
    // An exception becomes a failure that names the case, so the cases after it still run.
    try {
      const StringTable table = StringTable::parse(c.text);
      // Shows entries that the expected map does not have. For the duplicate case the size must be
      // 1, not 2.
      EXPECT_EQ(table.size(), c.expected.size()) << c.name;
      EXPECT_EQ(entriesOf(table, keys), c.expected) << c.name;
    } catch (const std::exception& error) {
      ADD_FAILURE() << c.name << ": " << error.what();
    }
  }
}

TEST(StringTableTest, ReadsUTF16WithAByteOrderMark) {
  // U+1F600 lies above U+FFFF and takes two units here, D83D and DE00, which the parser has to
  // join into one character.
  const std::u16string text = u"\"k\" = \"\u062A\U0001F600\";\n";
  std::string littleEndian = "\xFF\xFE";
  std::string bigEndian = "\xFE\xFF";
  // Splitting each unit by shifts keeps the bytes independent of the machine's own byte order:
  // U+062A becomes 2A 06 in the first string and 06 2A in the second.
  for (const char16_t unit : text) {
    littleEndian += static_cast<char>(unit & 0xFF);
    littleEndian += static_cast<char>(unit >> 8);
    bigEndian += static_cast<char>(unit >> 8);
    bigEndian += static_cast<char>(unit & 0xFF);
  }
  for (const auto& bytes : {littleEndian, bigEndian}) {
    EXPECT_EQ(StringTable::parse(bytes).lookUp("k"), "\u062A\U0001F600");
  }
}

struct MalformedCase {
  std::string name;
  std::string text;
  // Counted from 1. For a string or comment that is never closed it is the line where it opens,
  // not the line where the text ends.
  int line;
  // Only a part of the error's message, so the rest of the wording can change without breaking the
  // case.
  std::string message;
};

TEST(StringTableTest, BadSyntaxNamesTheLine) {
  const std::vector<MalformedCase> cases = {
      {"missing semicolon", "\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", 2, "expected ';'"},
      {"missing equals", "\n\"a\" \"1\";", 2, "expected '=' or ';'"},
      {"missing value", "\"a\" = ;", 1, "expected a value"},
      {"nothing after the key", "\"a\" =", 1, "found the end of the text"},
      {"stray character", "\"a\" = \"1\";\n\n@", 3, "expected a key, found '@'"},
      {"unterminated string", "\"a\" = \"1\";\n\"b\" = \"2;\n\n", 2, "unterminated string"},
      {"unterminated comment", "\"a\" = \"1\";\n/* open\n\"b\" = \"2\";", 2,
       "unterminated comment"},
      {"unknown escape", "\n\"a\" = \"\\q\";", 2, "unknown escape \\q"},
      {"short unicode escape", "\"a\" = \"\\u12\";", 1, "four hex digits"},
      {"lone high surrogate", "\"a\" = \"\\uD83Dx\";", 1, "unpaired surrogate"},
      {"high surrogate before a non-surrogate escape", "\"a\" = \"\\uD83D\\u0041\";", 1,
       "unpaired surrogate"},
      {"lone UTF-16 surrogate", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), 1,
       "unpaired UTF-16 surrogate"},
      {"lone low surrogate", "\"a\" = \"\\uDE00\";", 1, "unpaired surrogate"},
      {"invalid UTF-8", "\"a\" = \"1\";\n\"b\" = \"\xC3\x28\";", 2, "not valid UTF-8"},
      {"overlong UTF-8", "\"a\" = \"\xC0\xAF\";", 1, "not valid UTF-8"},
      {"odd UTF-16", "\xFF\xFE\x22", 1, "odd number of bytes"},
  };
  for (const auto& c : cases) {
    try {
      StringTable::parse(c.text);
      ADD_FAILURE() << c.name << ": parsed";
    } catch (const StringTableError& error) {
      // Only a StringTableError gets here; an exception of another type leaves the loop and fails
      // the whole test.
      EXPECT_EQ(error.line(), c.line) << c.name;
      EXPECT_NE(error.message().find(c.message), std::string::npos)
          << c.name << ": " << error.message();
      EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
          << c.name;
    }
  }
}

TEST(StringTableTest, LocalizedTextOfKeys) {
  // Entries act as formats only for formatted keys. The literal "at " with the argument "9" finds
  // "at %@", whose entry gives "at 9, 100%": %1$@ takes the argument and %% becomes one percent
  // sign.
  const StringTable table(Entries{{"توفال", "Toval"},
                                  {"منذ %@", "since %@"},
                                  {"at %@", "at %1$@, 100%%"},
                                  {"fixed", "keeps %@ and %%"}});
  struct Case {
    std::string name;
    LocalizedStringKey key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"entry found", "توفال", "Toval"},
      {"no entry: the literal", "غائب", "غائب"},
      {"formatted with entry", LocalizedStringKey::formatted("منذ ", "08:02"), "since 08:02"},
      {"formatted with a positional entry", LocalizedStringKey::formatted("at ", "9"),
       "at 9, 100%"},
      {"formatted without entry: literal then argument",
       LocalizedStringKey::formatted("في ", "08:02"), "في 08:02"},
      {"a fixed key's entry is not a format", "fixed", "keeps %@ and %%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.localized(c.key), c.expected) << c.name;
    // The free function must agree with the member when it is given a table; it also accepts null,
    // which then behaves like a table without the entry.
    EXPECT_EQ(localized(c.key, &table), c.expected) << c.name;
  }
  EXPECT_EQ(localized(LocalizedStringKey::formatted("منذ ", "1"), nullptr), "منذ 1");
  // The placeholder belongs to the key, so a formatted key and a fixed key with the same literal
  // look up different entries.
  EXPECT_EQ(LocalizedStringKey::formatted("منذ ", "1").tableKey(), "منذ %@");
  EXPECT_EQ(LocalizedStringKey("منذ ").tableKey(), "منذ ");
}

// Gives each test a bundle path of its own. Nothing exists there until the test creates it, so a
// test can also load from a bundle that is absent.
class LoadStringTableTest : public testing::Test {
 protected:
  void SetUp() override {
    bundle_ = std::filesystem::temp_directory_path() /
              ("toval-ui-strings-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, and process ids are reused, so leftovers under
    // the same name have to go first.
    std::filesystem::remove_all(bundle_);
  }
  void TearDown() override { std::filesystem::remove_all(bundle_); }

  std::filesystem::path write(const std::string& language, const std::string& text) {
    const auto folder = bundle_ / (language + ".lproj");
    std::filesystem::create_directories(folder);
    const auto path = folder / "Localizable.strings";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path bundle_;
};

TEST_F(LoadStringTableTest, FindsTheLanguageThenBase) {
  write("ar", R"("k" = "عربي";)");
  write("Base", R"("k" = "base";)");
  struct Case {
    std::string locale;
    std::optional<std::string> expected;
  };
  // Only ar and Base exist, so region and @ suffixes have to be dropped to reach ar, whether the
  // separator is "_" or "-". A language without a folder, or an empty locale, ends at Base.
  for (const auto& c : std::vector<Case>{{"ar", "عربي"},
                                         {"ar_SA", "عربي"},
                                         {"ar-SA", "عربي"},
                                         {"ar_SA@numbers=latn", "عربي"},
                                         {"en-US", "base"},
                                         {"", "base"}}) {
    const auto table = loadStringTable(bundle_, c.locale);
    ASSERT_NE(table, nullptr) << c.locale;
    EXPECT_EQ(table->lookUp("k"), c.expected) << c.locale;
  }
}

TEST_F(LoadStringTableTest, MissingIsNone) {
  EXPECT_EQ(loadStringTable(bundle_, "ar"), nullptr);
  // Another language's table is no substitute: with only en present, ar still gets null.
  write("en", R"("k" = "v";)");
  EXPECT_EQ(loadStringTable(bundle_, "ar"), nullptr);
}

TEST_F(LoadStringTableTest, MalformedIsReportedOnceAndIgnored) {
  const auto path = write("ar", "\"a\" = \"1\";\n\"b\" = \"2\"\n");
  testing::internal::CaptureStderr();
  const auto first = loadStringTable(bundle_, "ar_SA");
  // Both locales lead to the same ar file, so this load meets the same error again and must add no
  // second warning.
  const auto second = loadStringTable(bundle_, "ar");
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(reported, "warning: " + path.string() +
                          ":2: expected ';' after the value of \"b\"; the table is ignored\n");

  // Ignored as if missing: Base answers.
  write("Base", R"("a" = "base";)");
  // The malformed ar file is still there and is tried again, so an empty capture shows that the
  // earlier report is remembered across loads.
  testing::internal::CaptureStderr();
  const auto fallback = loadStringTable(bundle_, "ar");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->lookUp("a"), "base");
}

TEST_F(LoadStringTableTest, AFolderInPlaceOfTheFileIsReported) {
  // The path exists but is a directory, which has to be reported and not passed over silently.
  std::filesystem::create_directories(bundle_ / "ar.lproj" / "Localizable.strings");
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadStringTable(bundle_, "ar"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file; the table is ignored"),
            std::string::npos);
}

}  // namespace
}  // namespace ui
