// The right-to-left checks on surfaces the host draws from small views: two digit systems in one
// surface, a text that turns against its container, an ellipsis that takes a text's start.

#include "workbench/diagnostics/direction_findings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/ui/view.hpp"
#include "workbench/diagnostics/surface_findings.hpp"

namespace host {
namespace {

using ui::LayoutDirection;

// The view drawn as a small widget on a device whose locale is `locale`.
Surface small(ui::View view, const char* locale = "en_US") {
  widgetkit::ErasedEntry entry;
  entry.view = [view] { return view; };
  HostWorld world;
  // Only the locale is set here, the rest of the world keeps its defaults. The calls below all
  // leave it at en_US, so any right-to-left layout in these tests comes from the direction that
  // in() puts on a view.
  world.locale = foundation::Locale::fromIdentifier(locale);
  return drawWidget(entry, ui::WidgetFamily::systemSmall, world);
}

// The direction reaches the view and what it contains, but not the container the view is put in.
// That is what lets a case place right-to-left content in a left-to-right column. Where two calls
// nest, the inner one holds for its own subtree.
ui::View in(LayoutDirection direction, ui::View view) {
  return view.environment(&ui::EnvironmentValues::layoutDirection, direction);
}

// Reads directionFindings alone, so a contrast or overflow finding on the same surface cannot
// change a count here. Matches are copied in the order they were found, which lets a test look at
// found[0] as the first one.
std::vector<SurfaceFinding> withCode(const Surface& surface, const std::string& code) {
  std::vector<SurfaceFinding> found;
  for (const SurfaceFinding& finding : directionFindings(surface)) {
    if (finding.code == code) found.push_back(finding);
  }
  return found;
}

// The first text that has digits settles the surface's system, and the first one that departs from
// it carries the finding. With "abc", "7", "def", "٣" the letters are passed over, "7" settles on
// Western and "٣" is named. With "1", "٢", "٣" both later texts are odd, yet only "٢" is named. A
// single text that mixes two systems is named itself.
TEST(DirectionFindingsTest, TwoDigitSystemsInOneSurfaceAreNamedOnceOnTheOddText) {
  struct Case {
    const char* label;
    std::vector<const char*> texts;
    std::optional<std::string> flagged;  // the text the finding is on
  };
  const std::vector<Case> cases = {
      {"Western only", {"12", "08:02"}, std::nullopt},
      {"Arabic-Indic only", {"١٢", "٠٨:٠٢"}, std::nullopt},
      {"no digits at all", {"حضور", "رصيد"}, std::nullopt},
      {"Western, then Arabic-Indic", {"12", "حضور ٠٨:٠٢"}, "حضور ٠٨:٠٢"},
      {"Arabic-Indic, then Extended Arabic-Indic", {"١٢", "۱۲"}, "۱۲"},
      {"one text with both", {"رصيد 12 ١٢"}, "رصيد 12 ١٢"},
      {"texts without digits do not count", {"abc", "7", "def", "٣"}, "٣"},
      {"three texts, two odd ones: named once, on the first", {"1", "٢", "٣"}, "٢"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ui::View> texts;
    for (const char* text : c.texts) texts.push_back(ui::Text::verbatim(text));
    const auto found = withCode(small(ui::VStack({}, texts)), "mixed-digits");
    // The count is an ASSERT because found[0] is read next and an empty vector has no first
    // element. It ends the whole test, so the cases after a wrong count do not run.
    ASSERT_EQ(found.size(), c.flagged ? 1u : 0u);
    if (c.flagged) {
      EXPECT_EQ(found[0].text, *c.flagged);
      EXPECT_EQ(found[0].kind, "Text");
    }
  }
}

// Leading and trailing follow the direction, so the same word can mean opposite sides. A
// right-to-left frame's leading edge is on the right, which is the trailing side of a
// left-to-right column, and that is flagged. Its trailing edge is on the left, where the column's
// own texts start, and is fine, as is a centred text, which leans to neither side.
TEST(DirectionFindingsTest, ATextAgainstItsContainersTrailingEdgeInTheOtherDirectionIsFlagged) {
  // The infinite maximum width makes the frame take all the width it is offered, which gives the
  // alignment room to act. A frame as narrow as its text would have both edges in the same place.
  const auto wide = [](ui::View text, ui::Alignment alignment) {
    return text.frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = alignment});
  };
  const ui::View label = ui::Text::verbatim("حضور");
  struct Case {
    const char* label;
    ui::View view;
    bool flagged;
  };
  // In the last two cases column and label share one direction, so nothing turns against its
  // container, although the padding, background or device around them is left to right. The text
  // is thus compared with the stack that holds it, not with the outermost view.
  const std::vector<Case> cases = {
      {"a right-to-left text's frame at its leading edge, in a left-to-right column",
       ui::VStack({.alignment = ui::HorizontalAlignment::leading}, ui::Text("top"),
                  in(LayoutDirection::rightToLeft, wide(label, ui::Alignment::leading))),
       true},
      {"the same, centred",
       ui::VStack({}, ui::Text("top"),
                  in(LayoutDirection::rightToLeft, wide(label, ui::Alignment::center))),
       false},
      {"the same at its trailing edge, the column's leading",
       ui::VStack({.alignment = ui::HorizontalAlignment::leading}, ui::Text("top"),
                  in(LayoutDirection::rightToLeft, wide(label, ui::Alignment::trailing))),
       false},
      {"a right-to-left text placed by the left-to-right column itself",
       ui::VStack({.alignment = ui::HorizontalAlignment::leading}, ui::Text("top"),
                  in(LayoutDirection::rightToLeft, label)),
       false},
      {"a left-to-right text's frame at its leading edge, in a right-to-left column",
       in(LayoutDirection::rightToLeft,
          ui::VStack(
              {}, ui::Text("حضور"),
              in(LayoutDirection::leftToRight, wide(ui::Text("08:02"), ui::Alignment::leading)))),
       true},
      {"the same inside a left-to-right padding and background, as a host adds them",
       in(LayoutDirection::rightToLeft,
          ui::VStack({.alignment = ui::HorizontalAlignment::leading}, ui::Text("top"),
                     wide(label, ui::Alignment::leading)))
           .padding(ui::EdgeSet::all, 4)
           .background(ui::Color::white()),
       false},
      {"a whole view forced right to left on a left-to-right device",
       in(LayoutDirection::rightToLeft,
          ui::VStack({.alignment = ui::HorizontalAlignment::leading}, ui::Text("top"),
                     wide(label, ui::Alignment::leading))),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto found = withCode(small(c.view), "opposite-edge");
    ASSERT_EQ(found.size(), c.flagged ? 1u : 0u);
    if (c.flagged) {
      // The message has to name the stack as the container, and not the flexible frame that sits
      // directly around the text.
      EXPECT_NE(found[0].message.find("in a VStack laid out"), std::string::npos)
          << found[0].message;
    }
  }
}

// An Arabic text in a left-to-right paragraph has its first word at the right, so cutting at the
// visual right end would remove its start. The mixed text covers a paragraph whose two scripts run
// in opposite directions.
TEST(DirectionFindingsTest, TheTextEngineElidesTheLogicalEndInEitherParagraphDirection) {
  // Wider than the small widget's 126-point line in every case; each is truncated.
  const std::string arabic = "أنت على رأس العمل منذ الصباح الباكر";
  struct Case {
    const char* label;
    ui::View view;
  };
  const std::vector<Case> cases = {
      {"Arabic in a right-to-left paragraph",
       in(LayoutDirection::rightToLeft, ui::Text::verbatim(arabic).lineLimit(1))},
      {"Arabic in a left-to-right paragraph", ui::Text::verbatim(arabic).lineLimit(1)},
      {"Latin, then Arabic, left to right", ui::Text::verbatim("Toval: " + arabic).lineLimit(1)},
      {"Latin in a left-to-right paragraph",
       ui::Text::verbatim("You are at work since early this morning").lineLimit(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Surface surface = small(c.view);
    // The text must first be shown to be cut at all. One that fitted its line would also have no
    // "truncated-start" finding, and the check below would then pass without testing anything. The
    // code "truncated" is looked up in surfaceFindings because withCode here sees direction
    // findings only.
    bool truncated = false;
    for (const SurfaceFinding& finding : surfaceFindings(surface)) {
      truncated = truncated || finding.code == "truncated";
    }
    EXPECT_TRUE(truncated);
    EXPECT_TRUE(withCode(surface, "truncated-start").empty());
  }
}

TEST(DirectionFindingsTest, AnEllipsisThatStandsForTheStartOrTheMiddleIsFlagged) {
  // Laid-out texts as an engine that elides by the visual end would leave them; ours never does.
  const std::string text = "أنت على رأس العمل";
  // A right-to-left mark opens many texts; its first two bytes are the ellipsis's too.
  const std::string marked = "\u200F" + text;
  struct Case {
    const char* label;
    std::string text;
    std::string shown;
    std::optional<std::string> where;
  };
  // The last two cases guard against comparing bytes instead of characters. In UTF-8 the mark is
  // E2 80 8F and the ellipsis E2 80 A6, so a bytewise match would count two bytes as kept before
  // the ellipsis, and a cut start would pass for a cut middle.
  const std::vector<Case> cases = {
      {"the end cut", text, "أنت على…", std::nullopt},
      {"the whole text", text, text, std::nullopt},
      {"the start cut", text, "…رأس العمل", "start"},
      {"the middle cut", text, "أنت…العمل", "middle"},
      {"the start cut of a text that opens with a mark", marked, "…رأس العمل", "start"},
      {"the end cut of a text that opens with a mark", marked, "\u200Fأنت…", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The surface is put together by hand, with a single text node, because drawing a view would
    // not give these cuts.
    Surface surface;
    surface.size = {200, 40};
    layout::LaidOutNode node;
    node.kind = "Text";
    node.frame = {{10, 10}, {120, 20}};
    node.layoutDirection = LayoutDirection::rightToLeft;
    node.text = layout::LaidOutText{};
    // The request holds the whole text and shownText what was left of it. The check has only these
    // two to work out which part the ellipsis replaced.
    node.text->request.text = c.text;
    node.text->request.maxWidth = 120;
    node.text->request.lineLimit = 1;
    node.text->shownText = c.shown;
    surface.content.push_back(node);
    surface.regions.push_back({{{0, 0}, surface.size}, std::nullopt});
    const auto found = withCode(surface, "truncated-start");
    ASSERT_EQ(found.size(), c.where ? 1u : 0u);
    if (c.where) {
      // Start and middle cuts share the code "truncated-start", so only the wording of the message
      // tells them apart.
      EXPECT_NE(found[0].message.find("characters at its " + *c.where), std::string::npos)
          << found[0].message;
    }
  }
}

// Goes through surfaceFindings, as a caller who wants every check would. The exact count also
// shows that two plain texts raise nothing besides the mixed digits.
TEST(DirectionFindingsTest, InspectsFindingsCarryTheDirectionChecks) {
  const Surface surface = small(ui::VStack({}, ui::Text::verbatim("12"), ui::Text::verbatim("١٢")));
  const std::vector<SurfaceFinding> all = surfaceFindings(surface);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, "mixed-digits");
}

}  // namespace
}  // namespace host
