// Findings on surfaces the host draws from small views: each kind appears exactly where a designer
// would see the fault, and not on the views beside it that are fine.

#include "workbench/diagnostics/surface_findings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/view.hpp"

namespace host {
namespace {

// Equal channels leave one number to decide the contrast with white. Level 0x77 is 119, so each
// channel is 119 / 255.0, about 0.467; the divisor is a double because an integer division would
// give 0 for every level under 255.
ui::Color grey(int level) {
  const double v = level / 255.0;
  return ui::Color(ui::Color::RGBColorSpace::sRGB, v, v, v);
}

// The view drawn as a small widget on system 17.0: a 158-point surface, content in 126 points.
Surface small(ui::View view) {
  widgetkit::ErasedEntry entry;
  entry.view = [view] { return view; };
  return drawWidget(entry, ui::WidgetFamily::systemSmall, HostWorld{});
}

// One view can raise several kinds at once, and the others are set aside here so that each test
// counts its own. The order of the findings is kept, which the tests that compare lists of texts
// depend on.
std::vector<SurfaceFinding> withCode(const Surface& surface, const std::string& code) {
  std::vector<SurfaceFinding> found;
  for (const SurfaceFinding& finding : surfaceFindings(surface)) {
    if (finding.code == code) found.push_back(finding);
  }
  return found;
}

// The cases sit in pairs on both sides of each limit. Text needs 4.5:1, or 3:1 once it is large,
// meaning 18 pt, or 14 pt in bold. #949494 reaches about 3.03:1, so it passes at 18 pt and at 14
// pt bold, but is flagged at 17 pt and at 14 pt semibold.
TEST(SurfaceFindingsTest, ContrastFollowsWcagTwoForNormalAndLargeText) {
  struct Case {
    const char* label;
    int grey;  // the text's grey on the white the widget is drawn on
    ui::Font font;
    bool flagged;
    double ratio;  // when flagged
  };
  const std::vector<Case> cases = {
      {"#777777 at 17 pt, just under 4.5:1", 0x77, ui::Font::system(17), true, 4.47},
      {"#767676 at 17 pt, just over it", 0x76, ui::Font::system(17), false, 0},
      {"#959595 at 18 pt, just under 3:1", 0x95, ui::Font::system(18), true, 2.99},
      {"#949494 at 18 pt, just over it", 0x94, ui::Font::system(18), false, 0},
      {"#949494 at 17 pt is not large", 0x94, ui::Font::system(17), true, 3.03},
      {"#949494 at 14 pt bold is large", 0x94, ui::Font::system(14, ui::Font::Weight::bold), false,
       0},
      {"#949494 at 14 pt semibold is not", 0x94, ui::Font::system(14, ui::Font::Weight::semibold),
       true, 3.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto found =
        withCode(small(ui::Text("Hello").font(c.font).foregroundStyle(grey(c.grey))), "contrast");
    ASSERT_EQ(found.size(), c.flagged ? 1u : 0u);
    if (c.flagged) {
      // An exact comparison works because the ratio is cut down to hundredths and not rounded.
      // #777777 on white gives about 4.478 and is reported as 4.47; #959595 gives about 2.995 and
      // is reported as 2.99. Rounding would show the latter as 3.00, a failing text with a passing
      // number.
      EXPECT_EQ(found[0].ratio, c.ratio);
      EXPECT_EQ(found[0].text, "Hello");
      EXPECT_NE(found[0].message.find("#FFFFFF"), std::string::npos) << found[0].message;
    }
  }
}

// The background comes from the drawing, not from the widget's white. White on the black panel
// would be 1:1 if the panel were overlooked, and is not flagged because it is read as 21:1.
// Opacity is blended before measuring: black at 20% over white is #CCCCCC, which gives 1.6:1.
TEST(SurfaceFindingsTest, ContrastReadsWhatIsDrawnBehindTheTextAndItsOpacity) {
  struct Case {
    const char* label;
    ui::View view;
    std::optional<double> ratio;
  };
  const std::vector<Case> cases = {
      {"white on a black panel",
       ui::ZStack({}, ui::Rectangle().fill(ui::Color::black()),
                  ui::Text("Hi").foregroundStyle(ui::Color::white())),
       std::nullopt},
      {"black on a black panel",
       ui::ZStack({}, ui::Rectangle().fill(ui::Color::black()),
                  ui::Text("Hi").foregroundStyle(ui::Color::black())),
       1.0},
      {"black at 20% on white", ui::Text("Hi").foregroundStyle(ui::Color::black().opacity(0.2)),
       1.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto found = withCode(small(c.view), "contrast");
    ASSERT_EQ(found.size(), c.ratio ? 1u : 0u);
    if (c.ratio) {
      EXPECT_EQ(found[0].ratio, *c.ratio);
    }
  }
}

// WCAG 2 asks no contrast of a logotype or of decoration: a text inside a view hidden from
// accessibility as a whole is info with the exemption named; the same text read out is a warning.
TEST(SurfaceFindingsTest, ContrastOfTextHiddenAsDecorationIsInfoNamingTheExemption) {
  using Severity = SurfaceFinding::Severity;
  // White on 0x99 is about 2.85:1, under even the limit for large text, so the badge always has a
  // contrast finding and only the flag changes its severity. The flag is set on the framed stack
  // and not on the text, so the exemption has to be taken from a view above the text.
  const auto badge = [](bool hidden) {
    return ui::ZStack({}, ui::Circle().fill(grey(0x99)),
                      ui::Text("T").foregroundStyle(ui::Color::white()))
        .frame(20, 20)
        .accessibilityHidden(hidden);
  };
  struct Case {
    const char* label;
    ui::View view;
    std::vector<std::pair<std::string, Severity>> contrast;  // text and severity, in order
  };
  // The exemption covers the hidden view's own subtree, so the name beside the hidden badge still
  // warns. The last case shows that the flag's value counts, not merely its presence.
  const std::vector<Case> cases = {
      {"a badge hidden as a whole", badge(true), {{"T", Severity::info}}},
      {"the same badge read out", badge(false), {{"T", Severity::warning}}},
      {"a hidden text on its own",
       ui::Text("T").foregroundStyle(grey(0xCC)).accessibilityHidden(true),
       {{"T", Severity::info}}},
      {"a text beside a hidden badge is not exempt",
       ui::HStack({}, badge(true), ui::Text("name").foregroundStyle(grey(0xCC))),
       {{"T", Severity::info}, {"name", Severity::warning}}},
      {"a view marked as not hidden",
       ui::VStack({}, ui::Text("T").foregroundStyle(grey(0xCC))).accessibilityHidden(false),
       {{"T", Severity::warning}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::pair<std::string, Severity>> found;
    // Texts and severities are collected in order and compared as a whole, so a finding that is
    // missing, extra or out of place fails the case.
    for (const SurfaceFinding& finding : withCode(small(c.view), "contrast")) {
      found.emplace_back(finding.text.value_or(""), finding.severity);
      const bool exempt = finding.message.find(
                              "exempt: it is hidden from accessibility as "
                              "decoration") != std::string::npos;
      // Wording and severity must agree in both directions: an info that names no exemption fails,
      // and so does a warning that names one.
      EXPECT_EQ(exempt, finding.severity == Severity::info) << finding.message;
      // An exempt text is not said to fall under what WCAG asks.
      EXPECT_EQ(finding.message.find("under the") == std::string::npos, exempt) << finding.message;
    }
    EXPECT_EQ(found, c.contrast);
  }
}

TEST(SurfaceFindingsTest, EveryKindHasItsSeverity) {
  using Severity = SurfaceFinding::Severity;
  const std::map<std::string, Severity> expected = {{"overflow", Severity::error},
                                                    {"clipped", Severity::error},
                                                    {"truncated", Severity::warning},
                                                    {"wrapped", Severity::warning},
                                                    {"contrast", Severity::warning}};
  // One view raises all five kinds. The single-line text is truncated, the long word is broken
  // within itself, and the grey text lacks contrast. The 300-point height overflows the content
  // box, and the spacer pushes the first and last rows out to where the widget's edge clips them.
  const Surface faults = small(
      ui::VStack({}, ui::Text("one two three four five six seven").lineLimit(1),
                 ui::Text("Supercalifragilisticexpialidocious x"),
                 ui::Text("grey").foregroundStyle(grey(0xCC)), ui::Spacer(), ui::Text("bottom"))
          .frame(std::nullopt, 300));
  std::set<std::string> seen;
  for (const SurfaceFinding& finding : surfaceFindings(faults)) {
    seen.insert(finding.code);
    // at() throws for a code that is not in the map, so a kind raised here without an expected
    // severity fails the test.
    EXPECT_EQ(finding.severity, expected.at(finding.code)) << finding.message;
  }
  // Every code seen is a key of the map by now, so equal sizes mean that each listed kind was
  // raised at least once.
  EXPECT_EQ(seen.size(), expected.size());
}

// "wrapped" stands for a break inside a word. A text that breaks between its words is laid out as
// intended and has no finding, and one held to a single line is truncated, not wrapped. Each case
// checks both codes, so neither fault can be reported as the other.
TEST(SurfaceFindingsTest, TruncatedAndWrappedTextsAreToldFromTextsThatFit) {
  const std::string word = "Supercalifragilisticexpialidocious";
  struct Case {
    const char* label;
    ui::View view;
    bool truncated;
    bool wrapped;
  };
  const std::vector<Case> cases = {
      {"a short line", ui::Text("08:02"), false, false},
      {"a long line held to one", ui::Text("one two three four five six seven").lineLimit(1), true,
       false},
      {"words wrapped between them", ui::Text("one two three four five six seven"), false, false},
      {"a word wider than its line", ui::Text(word + " x"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Surface surface = small(c.view);
    EXPECT_EQ(withCode(surface, "truncated").size(), c.truncated ? 1u : 0u);
    const auto wrapped = withCode(surface, "wrapped");
    ASSERT_EQ(wrapped.size(), c.wrapped ? 1u : 0u);
    if (c.wrapped) {
      // The message must quote the broken word, so that the reader knows which one is too wide in
      // a text of several.
      EXPECT_NE(wrapped[0].message.find(word), std::string::npos);
    }
  }
}

TEST(SurfaceFindingsTest, AViewPastItsBoxOverflowsAndWhatTheMaskCutsIsClipped) {
  // 300 points tall in the 126-point content box: centred, it runs 87 points past each side of
  // the box and 71 past each side of the 158-point widget.
  const Surface tall = small(
      ui::VStack({}, ui::Text("top"), ui::Spacer(), ui::Text("bottom")).frame(std::nullopt, 300));
  const auto overflow = withCode(tall, "overflow");
  // More than one view may run past the box, so no count is fixed. The ASSERT only makes sure that
  // there is a first finding to read.
  ASSERT_FALSE(overflow.empty());
  // The overhang is (300 - 126) / 2 = 87 on each side. The box starts at (158 - 126) / 2 = 16, and
  // that margin takes up 16 of the 87 points, which leaves the 71 that the clipped findings report
  // below.
  EXPECT_NE(overflow[0].message.find("87 pt above and 87 pt below the 126×126 pt box at (16, 16)"),
            std::string::npos)
      << overflow[0].message;
  const auto clipped = withCode(tall, "clipped");
  std::vector<std::string> cut;
  for (const auto& finding : clipped) {
    // A clipped finding may have no text, and those are left out. What is checked is that both end
    // texts are named, in the order of the view.
    if (finding.text) cut.push_back(*finding.text);
  }
  EXPECT_EQ(cut, (std::vector<std::string>{"top", "bottom"}));
  for (const auto& finding : clipped) {
    if (finding.text) {
      EXPECT_NE(finding.message.find("71 pt"), std::string::npos);
    }
  }

  // The same column without the forced height: the spacer takes only the room that is left. No
  // finding of any kind is allowed here, which also covers false alarms from the other checks.
  const Surface fits = small(ui::VStack({}, ui::Text("top"), ui::Spacer(), ui::Text("bottom")));
  EXPECT_TRUE(surfaceFindings(fits).empty());
}

}  // namespace
}  // namespace host
