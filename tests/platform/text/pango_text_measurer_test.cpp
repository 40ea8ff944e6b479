/*
 * Tests a text measurer built on Pango: the size, line count, shown text, truncation and scale
 * that measure() returns, the placed lines from shownLines(), and the characters missingGlyphs()
 * reports. Most tests run a table of requests through the fixture's measurer, and some feed a
 * measured size or scale into a second call to check that the answers agree. The remaining tests
 * build their own measurers to control the cache capacity, the font files or the cache folder. The
 * last one changes an environment variable of the process and puts it back.
 */
#include "platform/text/pango/pango_text_measurer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace text {
namespace {

const std::string arabicDone = "اكتمل دوام اليوم ✓";
const std::string arabicOnDuty = "توفال · أنت على رأس العمل";
const std::string pangram = "The quick brown fox jumps over the lazy dog";

// The length check has to come first: with a tail longer than s the subtraction would wrap round
// and compare would throw std::out_of_range. The comparison is by bytes, which is enough for a
// UTF-8 suffix such as "…".
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// gtest constructs the fixture anew for each test, so every test starts with its own measurer.
class PangoTextMeasurerTest : public ::testing::Test {
 protected:
  PangoTextMeasurer measurer;
};

TEST_F(PangoTextMeasurerTest, MeasuresArabicWithTheFontsLineHeight) {
  const TextRequest request{.text = arabicDone,
                            .font = {.size = 12, .lineHeight = 16},
                            .direction = Direction::rightToLeft};
  const TextMeasurement m = measurer.measure(request);
  // Only a loose lower bound, because the exact width depends on the font's glyph advances. The
  // height below can be exact, as the request sets the line height.
  EXPECT_GT(m.size.width, 40);
  EXPECT_DOUBLE_EQ(m.size.height, 16);
  EXPECT_EQ(m.lineCount, 1);
  EXPECT_EQ(m.shownText, arabicDone);
  EXPECT_FALSE(m.truncated);
  EXPECT_EQ(m.scale, 1);
}

TEST_F(PangoTextMeasurerTest, WiderTextMeasuresWider) {
  struct Case {
    const char* label;
    TextRequest narrower, wider;
  };
  // Fields a row leaves out keep their defaults, so the last row holds only while the default size
  // is above 12.
  const Case cases[] = {
      {"more Arabic words", {.text = "دوام"}, {.text = "اكتمل دوام اليوم"}},
      {"bold Latin", {.text = pangram}, {.text = pangram, .font = {.weight = 700}}},
      {"bold Arabic", {.text = arabicOnDuty}, {.text = arabicOnDuty, .font = {.weight = 700}}},
      {"semibold takes the bold face",
       {.text = pangram},
       {.text = pangram, .font = {.weight = 600}}},
      {"larger size", {.text = arabicDone, .font = {.size = 12}}, {.text = arabicDone}},
  };
  for (const auto& c : cases) {
    EXPECT_LT(measurer.measure(c.narrower).size.width, measurer.measure(c.wider).size.width)
        << c.label;
  }
}

TEST_F(PangoTextMeasurerTest, MonospacedDigitsShareOneAdvance) {
  struct Case {
    const char* label;
    std::string a, b;
    bool monospaced;
    bool equal;
  };
  // The last row is the control: without monospaced digits the same two strings must differ, which
  // shows that the equal widths above come from the flag and not from the font.
  const Case cases[] = {
      {"Latin", "111", "000", true, true},
      {"Arabic-Indic", "١١١", "٠٠٠", true, true},
      {"Arabic-Indic, widest", "١١١", "٣٣٣", true, true},
      {"Extended Arabic-Indic", "۱۱۱", "۳۳۳", true, true},
      {"Arabic-Indic are proportional otherwise", "١١١", "٣٣٣", false, false},
  };
  for (const auto& c : cases) {
    const FontSpec font{.size = 17, .weight = 600, .monospacedDigits = c.monospaced};
    const double a = measurer.measure({.text = c.a, .font = font}).size.width;
    const double b = measurer.measure({.text = c.b, .font = font}).size.width;
    // Comparing two booleans lets one check serve both kinds of row. A difference below 1e-6
    // counts as equal, leaving room for floating-point rounding.
    EXPECT_EQ(std::abs(a - b) < 1e-6, c.equal) << c.label << ": " << a << " vs " << b;
  }
}

TEST_F(PangoTextMeasurerTest, WrapsAtTheWidthBetweenWords) {
  struct Case {
    const char* label;
    TextRequest request;
  };
  const Case cases[] = {
      {"Latin", {.text = pangram, .font = {.lineHeight = 22}, .maxWidth = 120}},
      {"Arabic right to left",
       {.text = arabicOnDuty + " " + arabicDone,
        .font = {.lineHeight = 22},
        .maxWidth = 100,
        .direction = Direction::rightToLeft}},
  };
  for (const auto& c : cases) {
    const TextMeasurement m = measurer.measure(c.request);
    EXPECT_GE(m.lineCount, 2) << c.label;
    // Dereferencing maxWidth is valid only because every row sets it; a new row without a width
    // would need a check first.
    EXPECT_LE(m.size.width, *c.request.maxWidth) << c.label;
    // The row's line height is 22, so three lines must measure exactly 66.
    EXPECT_DOUBLE_EQ(m.size.height, m.lineCount * 22.0) << c.label;
    EXPECT_EQ(m.shownText, c.request.text) << c.label;
    EXPECT_FALSE(m.truncated) << c.label;
    // Every break falls after a space: no word was split.
    const auto lines = measurer.shownLines(c.request, {{0, 0}, m.size});
    // The last line is skipped since no break follows it. Writing i + 1 < size() also keeps the
    // loop from wrapping round if there are no lines.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      EXPECT_TRUE(endsWith(lines[i].text, " ")) << c.label << " line " << i;
  }
}

TEST_F(PangoTextMeasurerTest, BreaksAWordOnlyWhenItCannotFitAlone) {
  // With no space to break at, the text can stay within 60 only by splitting the word. No line
  // limit is set, so the rest moves to further lines and nothing is cut.
  const TextMeasurement m = measurer.measure({.text = "Supercalifragilistic", .maxWidth = 60});
  EXPECT_GE(m.lineCount, 2);
  EXPECT_LE(m.size.width, 60);
  EXPECT_FALSE(m.truncated);
}

TEST_F(PangoTextMeasurerTest, LineLimitTruncatesTheTail) {
  struct Case {
    const char* label;
    TextRequest request;
    int lines;
    const char* shown;  // nullptr: a shorter prefix of the text, then "…"
    // Defaults to true, so only the rows that lose no visible text spell out false.
    bool truncated = true;
  };
  // Dropping just a trailing line break does not count as truncation: "one\n" limited to one line
  // shows "one" with no ellipsis. Cutting a whole paragraph does, even without a width:
  // "one\ntwo\nthree" becomes "one…".
  const Case cases[] = {
      {"one line", {.text = pangram, .maxWidth = 120, .lineLimit = 1}, 1, nullptr},
      {"two lines", {.text = pangram, .maxWidth = 120, .lineLimit = 2}, 2, nullptr},
      {"Arabic",
       {.text = arabicOnDuty, .maxWidth = 80, .lineLimit = 1, .direction = Direction::rightToLeft},
       1,
       nullptr},
      {"fits: untouched", {.text = "Hello", .maxWidth = 120, .lineLimit = 1}, 1, "Hello", false},
      {"paragraphs beyond the limit",
       {.text = "one\ntwo\nthree", .maxWidth = 200, .lineLimit = 2},
       2,
       "one\ntwo…"},
      {"paragraphs, no width", {.text = "one\ntwo\nthree", .lineLimit = 1}, 1, "one…"},
      {"only a line break cut",
       {.text = "one\n", .maxWidth = 200, .lineLimit = 1},
       1,
       "one",
       false},
      {"a limit below one counts as one",
       {.text = pangram, .maxWidth = 120, .lineLimit = 0},
       1,
       nullptr},
  };
  for (const auto& c : cases) {
    const TextMeasurement m = measurer.measure(c.request);
    EXPECT_EQ(m.lineCount, c.lines) << c.label;
    EXPECT_EQ(m.truncated, c.truncated) << c.label;
    // One row has no width, and reading an empty optional would be undefined behaviour.
    if (c.request.maxWidth) {
      EXPECT_LE(m.size.width, *c.request.maxWidth) << c.label;
    }
    if (c.shown) {
      EXPECT_EQ(m.shownText, c.shown) << c.label;
      continue;
    }
    // An ASSERT, because the subtraction below relies on the ellipsis being there.
    ASSERT_TRUE(endsWith(m.shownText, "…")) << c.label << ": " << m.shownText;
    // The ellipsis is one character but three bytes in UTF-8, so its length is taken from the
    // string and not written as 1.
    const std::string kept = m.shownText.substr(0, m.shownText.size() - std::string("…").size());
    // rfind with position 0 can match only at the very start, which makes this a starts-with test.
    // The strict comparison after it rejects an ellipsis added to the complete text.
    EXPECT_EQ(c.request.text.rfind(kept, 0), 0u) << c.label << ": " << m.shownText;
    EXPECT_LT(kept.size(), c.request.text.size()) << c.label;
  }
}

TEST_F(PangoTextMeasurerTest, MinimumScaleFactorShrinksBeforeTruncating) {
  const std::string fox = "The quick brown fox";  // about 150 points wide at 17
  struct Case {
    const char* label;
    std::string text;
    double factor;
    bool shrinks;
    bool truncated;
  };
  // At 17 points the fox text is about 150 wide, so it fits 120 at a scale near 0.8, well above
  // the factor 0.5. The pangram is more than twice as long and still overflows at 0.5.
  const Case cases[] = {
      {"fits at full size", "Fox", 0.5, false, false},
      {"fits once shrunk", fox, 0.5, true, false},
      {"does not fit even at the factor", pangram, 0.5, true, true},
      {"no factor: truncates at full size", fox, 1.0, false, true},
  };
  for (const auto& c : cases) {
    const TextRequest request{
        .text = c.text, .maxWidth = 120, .lineLimit = 1, .minimumScaleFactor = c.factor};
    const TextMeasurement m = measurer.measure(request);
    EXPECT_EQ(m.truncated, c.truncated) << c.label;
    EXPECT_LE(m.size.width, 120) << c.label;
    EXPECT_EQ(m.lineCount, 1) << c.label;
    if (!c.shrinks) {
      EXPECT_EQ(m.scale, 1) << c.label;
      continue;
    }
    EXPECT_GE(m.scale, c.factor) << c.label;
    EXPECT_LT(m.scale, 1) << c.label;
    if (c.truncated) {
      // When even the minimum is too wide, the text is cut at exactly that scale, not at full size
      // or somewhere between.
      EXPECT_EQ(m.scale, c.factor) << c.label;
    } else {
      EXPECT_EQ(m.shownText, c.text) << c.label;
      // The largest size that fits: one percent more no longer does.
      TextRequest larger = request;
      // The minimum serves as a probe here. A result of 0.80 is measured again with a minimum of
      // 0.81; had the search stopped too early, the text would still fit and not be truncated.
      larger.minimumScaleFactor = m.scale + 0.01;
      EXPECT_TRUE(measurer.measure(larger).truncated) << c.label << " at " << m.scale;
    }
  }
}

TEST_F(PangoTextMeasurerTest, ShrunkTextKeepsItsLineLimitAcrossLines) {
  const TextRequest request{.text = pangram,
                            .font = {.lineHeight = 22},
                            .maxWidth = 120,
                            .lineLimit = 2,
                            .minimumScaleFactor = 0.5};
  const TextMeasurement m = measurer.measure(request);
  EXPECT_FALSE(m.truncated);
  EXPECT_EQ(m.lineCount, 2);
  EXPECT_LT(m.scale, 1);
  // The line height shrinks along with the font: at a scale of 0.8 the two lines would measure
  // 35.2 and not 44.
  EXPECT_DOUBLE_EQ(m.size.height, 2 * 22 * m.scale);
}

TEST_F(PangoTextMeasurerTest, LinesAlignInTheFrameByDirection) {
  const std::string arabic = arabicOnDuty + " " + arabicDone;
  struct Case {
    const char* label;
    std::string text;
    TextAlignment alignment;
    Direction direction;
    // left and right are physical edges, whereas leading and trailing depend on the direction, so
    // the same alignment expects opposite edges in the two directions.
    enum { left, middle, right } edge;
  };
  const Case cases[] = {
      {"leading, left to right", pangram, TextAlignment::leading, Direction::leftToRight,
       Case::left},
      {"leading, right to left", arabic, TextAlignment::leading, Direction::rightToLeft,
       Case::right},
      {"trailing, left to right", pangram, TextAlignment::trailing, Direction::leftToRight,
       Case::right},
      {"trailing, right to left", arabic, TextAlignment::trailing, Direction::rightToLeft,
       Case::left},
      {"centre, right to left", arabic, TextAlignment::center, Direction::rightToLeft,
       Case::middle},
      {"Latin under right to left starts on the right", pangram, TextAlignment::leading,
       Direction::rightToLeft, Case::right},
  };
  // Spans x from 10 to 210 with its middle at 110. It is wider than the wrap width of 150, so a
  // line aligned to the wrap width would end at 160 and fail.
  const foundation::Rect frame{{10, 20}, {200, 200}};
  for (const auto& c : cases) {
    const TextRequest request{
        .text = c.text, .maxWidth = 150, .alignment = c.alignment, .direction = c.direction};
    const auto lines = measurer.shownLines(request, frame);
    ASSERT_GE(lines.size(), 2u) << c.label;
    // Needed for the check to mean something: lines of different widths can share the expected
    // edge only if each is aligned by itself, not the block as a whole.
    EXPECT_NE(lines[0].frame.width(), lines[1].frame.width()) << c.label;
    for (const auto& line : lines) {
      const double at = c.edge == Case::left     ? line.frame.minX()
                        : c.edge == Case::middle ? line.frame.midX()
                                                 : line.frame.maxX();
      const double want = c.edge == Case::left     ? frame.minX()
                          : c.edge == Case::middle ? frame.midX()
                                                   : frame.maxX();
      EXPECT_NEAR(at, want, 0.01) << c.label << ": " << line.text;
    }
  }
}

TEST_F(PangoTextMeasurerTest, ShownLinesSpellTheShownText) {
  const TextRequest request{.text = arabicOnDuty + " " + arabicDone + " " + arabicOnDuty,
                            .font = {.size = 15, .lineHeight = 20},
                            .maxWidth = 120,
                            .lineLimit = 2,
                            .direction = Direction::rightToLeft};
  const TextMeasurement m = measurer.measure(request);
  // The frame takes the measured size but not a zero origin, so positions that ignore the origin
  // would show up below.
  const foundation::Rect frame{{5, 7}, m.size};
  const auto lines = measurer.shownLines(request, frame);
  ASSERT_EQ(lines.size(), 2u);
  // The lines are joined with nothing between them, so the space at the break has to belong to one
  // of them.
  EXPECT_EQ(lines[0].text + lines[1].text, m.shownText);
  EXPECT_DOUBLE_EQ(lines[0].frame.minY(), 7);
  // The frame's top, 7, plus one line height of 20.
  EXPECT_DOUBLE_EQ(lines[1].frame.minY(), 27);
  EXPECT_DOUBLE_EQ(lines[1].fontSize, 15);
  for (const auto& line : lines) {
    EXPECT_GT(line.baseline, line.frame.minY());
    EXPECT_LT(line.baseline, line.frame.maxY());
  }
}

TEST_F(PangoTextMeasurerTest, EveryCharacterHasAGlyph) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<char32_t> missing;
  };
  // The row with CJK characters shows that the check can report something, in text order. Without
  // it, a method returning an empty list every time would pass.
  const Case cases[] = {
      {"Arabic and a check mark", arabicDone, {}},   {"em dash", "—", {}},
      {"Arabic and a middle dot", arabicOnDuty, {}}, {"digits of both kinds", "12 ١٢ ۱۲", {}},
      {"no face has CJK", "中文", {U'中', U'文'}},
  };
  for (const auto& c : cases) {
    // Regular and bold text use different faces, and one may lack a character that the other has.
    for (const bool bold : {false, true}) {
      const TextRequest request{.text = c.text, .font = {.weight = bold ? 700 : 400}};
      EXPECT_EQ(measurer.missingGlyphs(request), c.missing) << c.label << (bold ? " bold" : "");
    }
  }
}

// GCC 12 at -O2 and above takes the strings of this table's designated initialisers for maybe
// uninitialised where they are all set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST_F(PangoTextMeasurerTest, OddInputMeasuresWithoutFailing) {
  struct Case {
    const char* label;
    TextRequest request;
    std::string shown;
  };
  // Literals are split after \xff because a hex escape would swallow the following b. The
  // unfinished pair \xe2\x82 gives a single replacement character. A zero scale factor sets no
  // useful lower limit, so the pangram shrinks until it fits 50 whole.
  const Case cases[] = {
      {"empty", {.text = ""}, ""},
      {"invalid UTF-8 shows replacement characters",
       {.text = "a\xff"
                "b\xe2\x82"},
       "a\uFFFDb\uFFFD"},
      {"NUL", {.text = std::string("a\0b", 3)}, "a\uFFFDb"},
      {"negative width", {.text = "ab", .maxWidth = -5}, "ab"},
      {"infinite width", {.text = "ab", .maxWidth = INFINITY}, "ab"},
      {"zero scale factor",
       {.text = pangram, .maxWidth = 50, .lineLimit = 1, .minimumScaleFactor = 0},
       pangram},
  };
  for (const auto& c : cases) {
    const TextMeasurement m = measurer.measure(c.request);
    EXPECT_EQ(m.shownText, c.shown) << c.label;
    // Guards against an infinite maxWidth finding its way into the measured size.
    EXPECT_TRUE(std::isfinite(m.size.width) && std::isfinite(m.size.height)) << c.label;
  }
  const TextMeasurement empty = measurer.measure({.text = ""});
  // The extra parentheses keep the preprocessor from splitting the braces at the comma into two
  // macro arguments. Empty text has no lines at all, not one line of zero width.
  EXPECT_EQ(empty.size, (foundation::Size{0, 0}));
  EXPECT_EQ(empty.lineCount, 0);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST_F(PangoTextMeasurerTest, RejectsSizesThatAreNoSize) {
  for (const double size : {0.0, -3.0, double(NAN), double(INFINITY)}) {
    EXPECT_THROW(measurer.measure({.text = "a", .font = {.size = size}}), std::invalid_argument)
        << size;
  }
  // Only NaN is refused as a width; negative and infinite widths are measured, as the odd-input
  // test requires.
  EXPECT_THROW(measurer.measure({.text = "a", .maxWidth = NAN}), std::invalid_argument);
}

TEST_F(PangoTextMeasurerTest, MeasuresEachRequestOnce) {
  // Room for two results, so the third distinct request already forces an eviction.
  PangoTextMeasurer small(FontFaces::standard(), /*cacheCapacity=*/2);
  const TextRequest a{.text = "a"}, b{.text = "b"}, c{.text = "c"};
  TextRequest aRightToLeft = a;
  aRightToLeft.direction = Direction::rightToLeft;
  struct Step {
    // A reference, so the requests must outlive the table; they are declared before it in the same
    // scope.
    const TextRequest& request;
    std::uint64_t count;  // real measurements so far
  };
  // The fourth step is a hit that makes a newer than b. If eviction went by age of insertion
  // instead of last use, aRightToLeft would push out a, the later b would be a hit, and the count
  // would stay at 3.
  const Step steps[] = {
      {a, 1},
      {a, 1},
      {b, 2},
      {a, 2},
      {aRightToLeft, 3},  // any field makes another request; a is now the oldest
      {b, 4},             // b was evicted by aRightToLeft
      {aRightToLeft, 4},
  };
  int i = 0;
  for (const auto& step : steps) {
    const TextMeasurement m = small.measure(step.request);
    EXPECT_EQ(m.shownText, step.request.text);
    EXPECT_EQ(small.measurementCount(), step.count) << "step " << i++;
  }
  small.measure(c);
  EXPECT_EQ(small.measurementCount(), 5u);
}

TEST(PangoTextMeasurerFonts, MissingFontFileIsAClearError) {
  FontFaces faces = FontFaces::standard();
  faces.files.push_back({"/nonexistent/Missing-Regular.ttf", "fonts-missing"});
  // Written out instead of EXPECT_THROW because the message matters too: it must contain both
  // strings of the entry, so that a reader learns which file is absent.
  try {
    PangoTextMeasurer measurer(faces);
    FAIL() << "constructed without its font file";
  } catch (const FontError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("/nonexistent/Missing-Regular.ttf"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("fonts-missing"));
  }
  // This file exists but is no font, so checking for existence alone would not be enough to raise
  // the error.
  faces.files.back() = {TOVAL_SOURCE_DIR "/CMakeLists.txt", "none"};
  EXPECT_THROW(PangoTextMeasurer{faces}, FontError);
}

TEST(PangoTextMeasurerFonts, RoundedTextUsesARoundedFaceWhenOneIsGiven) {
  // DejaVu Sans stands in for a rounded face: it is wider than Noto Sans.
  FontFaces faces = FontFaces::standard();
  faces.roundedFamilies = {"DejaVu Sans"};
  PangoTextMeasurer measurer(faces);
  const double regular = measurer.measure({.text = pangram}).size.width;
  const double rounded = measurer.measure({.text = pangram, .font = {.rounded = true}}).size.width;
  // The margin of five percent rules out a difference that is only rounding.
  EXPECT_GT(rounded, regular * 1.05);
  // With the standard faces and no rounded family added, a rounded request has to measure the same
  // as a plain one.
  EXPECT_EQ(PangoTextMeasurer::shared().measure({.text = pangram, .font = {.rounded = true}}).size,
            PangoTextMeasurer::shared().measure({.text = pangram}).size);
}

// The faces come from fontconfig's cache in a folder of ours once it is made, and from the files
// themselves where no folder can be: the same text measures the same every way.
TEST(PangoTextMeasurerFonts, MeasuresTheSameWithAndWithoutItsFontCache) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("font-cache-test-" + std::to_string(::getpid()));
  // A process id can be used again, so a folder left by an earlier run is cleared; otherwise the
  // first case might not start with a new cache.
  fs::remove_all(root);
  fs::create_directories(root);
  // No folder can be created beneath a regular file, whoever runs the test. Removing write
  // permission would not stop root.
  std::ofstream(root / "a-file") << "not a folder";
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // Copied at once, since setenv may invalidate the pointer that getenv returned. Afterwards saved
  // only tells whether the variable was set.
  const std::string savedValue = saved ? saved : "";
  const std::vector<TextRequest> requests = {
      {.text = arabicDone, .font = {.size = 17, .weight = 700}},
      {.text = pangram, .font = {.size = 13}, .maxWidth = 90, .lineLimit = 2},
      {.text = arabicOnDuty, .direction = Direction::rightToLeft}};
  // Filled before the loop changes XDG_CACHE_HOME, so these sizes come from the shared measurer
  // under the caller's own environment.
  std::vector<TextMeasurement> expected;
  for (const auto& request : requests)
    expected.push_back(PangoTextMeasurer::shared().measure(request));
  struct Case {
    const char* label;
    fs::path cacheHome;
    bool cached;
  };
  // The order matters: the second row reads the folder that the first one filled.
  const Case cases[] = {
      {"a new cache", root / "new", true},
      {"the cache made just now", root / "new", true},
      {"a cache home that is a file", root / "a-file", false},
  };
  for (const auto& c : cases) {
    ::setenv("XDG_CACHE_HOME", c.cacheHome.c_str(), 1);
    // Built inside the loop, after the variable is set, so each case constructs its measurer under
    // its own cache home.
    PangoTextMeasurer measurer;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      const TextMeasurement m = measurer.measure(requests[i]);
      EXPECT_EQ(m.size, expected[i].size) << c.label << ", request " << i;
      EXPECT_EQ(m.shownText, expected[i].shownText) << c.label << ", request " << i;
    }
    EXPECT_TRUE(measurer.missingGlyphs({.text = arabicDone}).empty()) << c.label;
    const fs::path caches = c.cacheHome / "toval-widgets" / "fontconfig";
    std::error_code error;
    // The error_code overloads return instead of throwing when the path runs through a-file.
    // is_empty is reached only for an existing folder.
    const bool written = fs::is_directory(caches, error) && !fs::is_empty(caches, error);
    EXPECT_EQ(written, c.cached) << c.label;
  }
  // An unset variable and an empty one are different states, so the variable is removed again if
  // it was not there before.
  if (saved)
    ::setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
  fs::remove_all(root);
}

}  // namespace
}  // namespace text
