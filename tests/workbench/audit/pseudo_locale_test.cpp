// The pseudo-locale's texts: what each change does to a text, how much wider the extension's texts
// get with the real text engine, and the table read back from its file.

#include "workbench/audit/pseudo_locale.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/unicode.hpp"
#include "platform/render/drawing_engine.hpp"

namespace host {
namespace {

// Checks the lengthened texts that pseudoText makes and the table built from them. A text is
// looked at in three ways: as bytes, for the parts that must stay or go; as code points, for where
// marks and tatweels stand; and as a measured width against the original's. pseudoEntries then
// makes a table from a list of keys, and the table is written out, parsed and looked up again.
// Decoding to code points lets a test compare a character with its neighbours by index.
std::u32string decoded(std::string_view text) {
  std::u32string out;
  foundation::forEachCodePoint(text, [&](char32_t c) { out += c; });
  return out;
}

// These ranges hold combining marks, the shadda U+0651 among them, and do not overlap the letters
// tested below, which end at U+064A.
bool isMark(char32_t c) {
  return (c >= U'\u064B' && c <= U'\u065F') || c == U'\u0670';
}

TEST(PseudoLocaleTest, EachChangeKeepsWhatTheTextMeans) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> kept;    // in the pseudo text, in this order
    std::vector<std::string> absent;  // nowhere in it
  };
  const std::vector<Case> cases = {
      {"a formatted key keeps its specifier", "حضور %@", {"%@"}, {}},
      {"a positional specifier and a percent sign", "%1$@ خلال ١٠%%", {"%1$@", "%%"}, {}},
      {"ASCII digits become Arabic-Indic", "12 يوم", {"١٢"}, {"1", "2"}},
      {"a mark the text has stays, and is not doubled", "سجّل", {"ج\u0651"}, {"\u0651\u0651"}},
      {"a text with no Arabic letter is made longer at its end", "OK", {"OK \u0640"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string pseudo = pseudoText(c.text);
    std::size_t from = 0;
    for (const std::string& kept : c.kept) {
      const std::size_t at = pseudo.find(kept, from);
      ASSERT_NE(at, std::string::npos) << pseudo;
      // The next search starts after this match, which is what enforces the order: %1$@ has to
      // come before %%. The assertion above keeps a failed search out of this sum.
      from = at + kept.size();
    }
    for (const std::string& absent : c.absent) {
      EXPECT_EQ(pseudo.find(absent), std::string::npos) << pseudo;
    }
  }
}

TEST(PseudoLocaleTest, EveryLetterCarriesAMarkAndTatweelsOnlyStretchJoins) {
  const std::u32string pseudo = decoded(pseudoText("لم تسجّل حضورك بعد ورد"));
  for (std::size_t i = 0; i < pseudo.size(); ++i) {
    const char32_t c = pseudo[i];
    // The tatweel U+0640 lies inside the letters' range but needs no mark, so it is taken out.
    const bool letter = c >= U'\u0621' && c <= U'\u064A' && c != U'\u0640';
    if (letter) {
      ASSERT_LT(i + 1, pseudo.size());
      EXPECT_TRUE(isMark(pseudo[i + 1])) << "letter " << i;
    }
    if (c == U'\u0640') {
      // After a letter that joins the next (through its marks), and before a letter or another
      // tatweel: never after و, ر or د, which join nothing after them.
      std::size_t before = i;
      while (before > 0 && (isMark(pseudo[before - 1]) || pseudo[before - 1] == U'\u0640'))
        --before;
      // For a letter, a mark and two tatweels, the walk from the second tatweel at 3 passes 2 and
      // 1 and stops with before at 1, so the joiner is the letter at 0.
      ASSERT_GT(before, 0u);
      const char32_t joiner = pseudo[before - 1];
      EXPECT_TRUE(joiner != U'\u0648' && joiner != U'\u0631' && joiner != U'\u062F') << i;
      ASSERT_LT(i + 1, pseudo.size());
      EXPECT_TRUE(pseudo[i + 1] == U'\u0640' ||
                  (pseudo[i + 1] >= U'\u0621' && pseudo[i + 1] <= U'\u064A'))
          << i;
    }
  }
}

TEST(PseudoLocaleTest, TheExtensionsTextsAreAboutFortyPercentWider) {
  text::TextMeasurer& measurer = render::drawingEngine().textMeasurer();
  const auto width = [&](const std::string& text) {
    text::TextRequest request;
    request.text = text;
    request.font.size = 15;
    request.direction = text::Direction::rightToLeft;
    return measurer.measure(request).size.width;
  };
  for (const char* text :
       {"لم تسجّل حضورك بعد", "سجّل الدخول في توفال", "رصيد الإجازة", "اضغط لتسجيل الحضور",
        "اكتمل دوام اليوم ✓", "توفال · أنت على رأس العمل", "أنت على رأس العمل · "}) {
    SCOPED_TRACE(text);
    // Size and direction are the same in both measurements, so the ratio depends on the text
    // alone.
    const double ratio = width(pseudoText(text)) / width(text);
    EXPECT_GT(ratio, 1.3);
    EXPECT_LT(ratio, 1.55);
  }
}

TEST(PseudoLocaleTest, TheTableReadsBackFromItsFile) {
  const std::vector<ui::LocalizedStringKey> keys = {
      "رصيد الإجازة", ui::LocalizedStringKey::formatted("حضور ", "08:02"), "قل \"نعم\"\\ أو لا",
      "سطر\nثانٍ", "رصيد الإجازة"};
  const std::map<std::string, std::string> entries = pseudoEntries(keys, nullptr);
  // Five keys give four entries because the first and the last are the same text.
  EXPECT_EQ(entries.size(), 4u);
  // The quotes, the backslash and the line break among the keys have to be escaped on writing and
  // restored on parsing.
  const ui::StringTable table = ui::StringTable::parse(stringsFile(entries));
  EXPECT_EQ(table.size(), entries.size());
  for (const auto& [key, value] : entries) {
    EXPECT_EQ(table.lookUp(key), value) << key;
  }
  // A formatted key takes its argument where its specifier stands.
  const std::string shown = table.localized(ui::LocalizedStringKey::formatted("حضور ", "08:02"));
  EXPECT_TRUE(shown.ends_with(" 08:02")) << shown;
  // Only the literal part is lengthened; the argument 08:02 keeps its ASCII digits.
  EXPECT_EQ(shown, pseudoText("حضور ") + "08:02");
}

TEST(PseudoLocaleTest, ALocalesOwnTableIsWhatIsMadeLonger) {
  const ui::StringTable arabic(std::map<std::string, std::string>{{"Balance", "رصيد"}});
  const std::map<std::string, std::string> entries = pseudoEntries({"Balance", "Other"}, &arabic);
  EXPECT_EQ(entries.at("Balance"), pseudoText("رصيد"));
  // A key the table lacks falls back to its own text, which is then lengthened.
  EXPECT_EQ(entries.at("Other"), pseudoText("Other"));
}

}  // namespace
}  // namespace host
