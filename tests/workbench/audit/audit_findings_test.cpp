// What the audit finds on one drawn variant: elements named alike whatever the host wraps around
// them, and a timer that does not fit carrying the code inspect gives its text.

#include "workbench/audit/audit_findings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "platform/host/bundle_widgets.hpp"
#include "platform/host/surface.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/diagnostics/surface_findings.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const auto all = toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

HostWorld world(const char* os, ui::DynamicTypeSize size = ui::DynamicTypeSize::large) {
  HostWorld made;
  made.containersRoot = fs::path(TOVAL_SOURCE_DIR) / "examples" / "containers";
  made.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  made.locale = foundation::Locale::fromIdentifier("ar");
  made.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  made.systemVersion = *foundation::OperatingSystemVersion::parse(os);
  made.textSize = size;
  return made;
}

Surface widget(ui::WidgetFamily family, const HostWorld& in) {
  const auto& home = *firstWidget<widgetkit::StaticWidgetDescription>(widgets());
  return drawWidget(entryFor(home, EntryKind::timeline, family, in), family, in);
}

Surface activity(ActivityPresentation presentation, double elapsed, const HostWorld& in) {
  const auto& live = *firstWidget<widgetkit::ActivityWidgetDescription>(widgets());
  const std::string record = live.stateRecordAt(in.fixedNow->addingTimeInterval(-elapsed));
  return drawActivity(presentationsFor(live, record, in), presentation, in);
}

// Every text's element, by the text it shows.
std::map<std::string, std::string> textElements(const Surface& surface) {
  std::map<std::string, std::string> elements;
  const auto walk = [&](const auto& self, const layout::LaidOutNode& node) -> void {
    if (node.text) {
      elements[node.text->shownText] =
          elementPath(surface, node.kind, node.frame, node.text->shownText);
    }
    for (const auto& child : node.children) self(self, child);
  };
  for (const auto& tree : surface.content) walk(walk, tree);
  return elements;
}

TEST(AuditFindingsTest, AnElementIsNamedAlikeWhereverTheHostDrawsTheContainerBackground) {
  // From 17.0 the host draws the container background as a tree of its own; before, the widget
  // wraps its content in a background and a padding.
  for (const ui::WidgetFamily family :
       {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium}) {
    SCOPED_TRACE(ui::nameOf(family));
    const Surface before = widget(family, world("16.4"));
    const Surface after = widget(family, world("17.0"));
    ASSERT_NE(before.content.size(), after.content.size());
    const auto named = textElements(after);
    EXPECT_EQ(textElements(before), named);
    EXPECT_GE(named.size(), 4u);
    // No step of a name is a wrapper's.
    for (const auto& [text, element] : named) {
      for (const char* wrapper : {"Padding", "Background", "Frame["}) {
        EXPECT_EQ(element.find(wrapper), std::string::npos) << element;
      }
    }
  }
}

TEST(AuditFindingsTest, AFindingOnAWrapperIsTheFindingOfTheViewItWraps) {
  // At accessibility1 the small widget's column runs out: on 16.4 the background around it is
  // what runs out first, on 17.0 the column itself.
  const auto overflow = [](const Surface& surface) {
    std::vector<std::string> elements;
    for (const AuditFinding& finding : auditFindings(surface)) {
      if (finding.code == "overflow") elements.push_back(finding.element);
    }
    return elements;
  };
  const auto size = ui::DynamicTypeSize::accessibility1;
  const std::vector<std::string> before =
      overflow(widget(ui::WidgetFamily::systemSmall, world("16.4", size)));
  EXPECT_EQ(before, std::vector<std::string>{"VStack[0]"});
  EXPECT_EQ(overflow(widget(ui::WidgetFamily::systemSmall, world("17.0", size))), before);
}

// The audit grades nothing itself but the timer: each finding keeps inspect's severity, so the
// badge's initial, exempt from contrast as decoration, is info and a text under WCAG's ratio a
// warning, as the gallery and inspect say.
TEST(AuditFindingsTest, EachFindingKeepsTheSeverityInspectGivesIt) {
  HostWorld signedOut = world("17.0");
  signedOut.containersRoot = fs::path(TOVAL_SOURCE_DIR) / "examples" / "scenarios" / "signed-out";
  struct Case {
    const char* label;
    Surface surface;
    std::set<std::string> contrast;  // the severities of its contrast findings
  };
  const Case cases[] = {
      {"the small widget asking to sign in",
       widget(ui::WidgetFamily::systemSmall, signedOut),
       {"info", "warning"}},
      {"the lock screen",
       activity(ActivityPresentation::lockScreen, 3600, world("17.0")),
       {"info"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::map<std::pair<std::string, std::string>, Severity> inspected;  // the most severe
    for (const SurfaceFinding& finding : surfaceFindings(c.surface)) {
      const auto key = std::pair(finding.code,
                                 elementPath(c.surface, finding.kind, finding.frame, finding.text));
      const auto [at, first] = inspected.emplace(key, finding.severity);
      if (!first) at->second = std::min(at->second, finding.severity);  // error is the least
    }
    std::set<std::string> contrast;
    for (const AuditFinding& finding : auditFindings(c.surface)) {
      SCOPED_TRACE(finding.code + " " + finding.element);
      ASSERT_TRUE(inspected.contains({finding.code, finding.element}));
      const std::string severity = widgetkit::nameOf(finding.severity);
      EXPECT_EQ(severity, widgetkit::nameOf(inspected.at({finding.code, finding.element})));
      if (finding.code == "contrast") contrast.insert(severity);
    }
    EXPECT_EQ(contrast, c.contrast);
  }
}

TEST(AuditFindingsTest, ATimerThatDoesNotFitCarriesTheCodeInspectGivesItsText) {
  struct Case {
    const char* label;
    ActivityPresentation presentation;
    ui::DynamicTypeSize size;
    double elapsed;
    std::optional<std::string> code;  // of the finding on the timer that names the misfit
  };
  const std::vector<Case> cases = {
      {"one hour fits the lock screen", ActivityPresentation::lockScreen,
       ui::DynamicTypeSize::xLarge, 3600, std::nullopt},
      {"ten hours break inside the number", ActivityPresentation::lockScreen,
       ui::DynamicTypeSize::xLarge, 36000, "wrapped"},
      {"the same in the compact island", ActivityPresentation::compactTrailing,
       ui::DynamicTypeSize::xLarge, 36000, "wrapped"},
      // 72.04 points in a 72-point frame: two lines, within what inspect lets a word take.
      {"a break inspect does not see", ActivityPresentation::expanded, ui::DynamicTypeSize::small,
       36000, std::string(timerMisfitCode)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<AuditFinding> findings =
        auditFindings(activity(c.presentation, c.elapsed, world("17.0", c.size)));
    const auto misfit = std::find_if(findings.begin(), findings.end(), [](const AuditFinding& f) {
      return f.message.find("the timer does not fit") != std::string::npos;
    });
    ASSERT_EQ(misfit != findings.end(), c.code.has_value());
    if (!c.code) continue;
    EXPECT_EQ(misfit->code, *c.code);
    EXPECT_EQ(misfit->severity, Severity::error);
    const std::string last = misfit->element.substr(misfit->element.rfind('/') + 1);
    EXPECT_TRUE(last.starts_with("Text[")) << misfit->element;
    // Inspect's own finding on the timer and the misfit are one finding.
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [&](const AuditFinding& f) {
                              return f.code == misfit->code && f.element == misfit->element;
                            }),
              1);
  }
}

}  // namespace
}  // namespace host
