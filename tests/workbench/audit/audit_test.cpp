// The audit run in process over a narrowed space of the product's inputs: faults counted over the
// variants that show them, each at an input no axis can shrink, the allow list, the private
// stores gone afterwards, and the report's folder kept to its own files.

#include "workbench/audit/audit.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/host/errors.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/audit/audit_space.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// Built once and shared, so the run and the AuditSpace a test makes for checking both work from
// the same descriptions.
const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const auto all = toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

// The clock and time zone are pinned, and both the run and the tests' own AuditSpace get this
// world. A variant key taken from a result can then be drawn again and compared.
HostWorld runWorld() {
  HostWorld world;
  world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  return world;
}

// The small widget and the lock screen over every text size and the store's and instant's every
// value, on two devices and both systems, in Arabic and its pseudo-locale.
AuditAxes narrowed() {
  AuditAxes axes = defaultAuditAxes(widgets());
  // The small widget comes first, and the counting test relies on that when it cuts this list to
  // one. Axes not assigned here keep their defaults.
  axes.presentations = {{ui::WidgetFamily::systemSmall},
                        {std::nullopt, ActivityPresentation::lockScreen}};
  // Locales and devices are picked by position, so reordering the defaults changes what these
  // tests cover.
  axes.locales = {axes.locales[0], axes.locales[2]};
  axes.devices = {axes.devices[0], axes.devices[1]};
  axes.schemes = {ui::ColorScheme::light};
  return axes;
}

// Draws the variant afresh and matches on code and element alone. Message and severity are left
// out, since the same fault may carry others at another variant.
bool shows(const AuditSpace& space, VariantKey variant, const AuditFault& fault) {
  const std::vector<AuditFinding> findings = auditFindings(space.draw(variant));
  return std::any_of(findings.begin(), findings.end(), [&](const AuditFinding& f) {
    return f.code == fault.code && f.element == fault.element;
  });
}

class AuditTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running side by side out of each other's folders;
    // anything left under the same name is cleared first.
    scratch_ =
        fs::temp_directory_path() / ("toval-audit-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Options are taken by value, so setting the threads leaves the caller's copy alone. Each
  // completed run replaces err_, which therefore holds the messages of the latest one only.
  AuditResult run(AuditOptions options) const {
    std::ostringstream err;
    options.threads = 3;
    AuditResult result = runAudit(widgets(), runWorld(), options, err);
    err_ = err.str();
    return result;
  }

  fs::path scratch_;
  mutable std::string err_;
};

TEST_F(AuditTest, EveryFaultIsShownAtAnInputNoAxisCanShrink) {
  // Over the whole space the smallest variant that shows a fault is its smallest input already;
  // a tenth of it leaves the rest to shrinking.
  AuditOptions options;
  options.axes = narrowed();
  options.budget = totalVariants(variantSpaces(options.axes)) / 10;
  const AuditResult result = run(options);
  EXPECT_GT(result.statistics.shrinkLayouts, 0u);
  ASSERT_FALSE(result.faults.empty());
  // Built from the same widgets, world and axes as the run, because a VariantKey is only a space
  // and an index and means the same variant only over equal axes.
  const AuditSpace space(widgets(), runWorld(), options.axes, 3);
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const AuditFault& fault : result.faults) {
    SCOPED_TRACE(fault.code + " " + fault.presentation + " " + fault.element);
    // The insert reports false for a triple already seen, so a fault listed twice fails here.
    EXPECT_TRUE(seen.insert({fault.code, fault.presentation, fault.element}).second);
    EXPECT_GT(fault.count, 0u);
    EXPECT_LE(fault.count, result.variants);
    EXPECT_FALSE(fault.message.empty());
    const VariantKey smallest = fault.smallestVariant;
    ASSERT_TRUE(shows(space, smallest, fault));
    const VariantSpace& grid = space.spaces()[smallest.space()];
    const std::vector<std::size_t> at = grid.coordinates(smallest.index());
    // Each axis is lowered alone while the others stay put. From coordinates {2, 0, 1} the
    // variants tried are {0, 0, 1}, {1, 0, 1} and {2, 0, 0}; an axis already at 0 adds none.
    // Lowering two axes together is not tried, so the input is smallest along each axis, not
    // necessarily overall.
    for (std::size_t a = 0; a < at.size(); ++a) {
      for (std::size_t value = 0; value < at[a]; ++value) {
        std::vector<std::size_t> smaller = at;
        smaller[a] = value;
        EXPECT_FALSE(shows(space, {smallest.space(), grid.indexOf(smaller)}, fault))
            << "axis " << a << " shrinks to " << value;
      }
    }
  }
  // The most severe first.
  EXPECT_TRUE(std::is_sorted(
      result.faults.begin(), result.faults.end(), [](const AuditFault& a, const AuditFault& b) {
        // Only errors against the rest are ordered; warnings and infos compare as equal, so their
        // mutual order is left open.
        return a.severity == Severity::error && b.severity != Severity::error;
      }));
}

TEST_F(AuditTest, AFaultIsCountedAndGradedOverTheVariantsThatShowItAndNoOthers) {
  AuditOptions options;
  options.axes = narrowed();
  // One presentation leaves a single grid, which is why the walk below uses the front space and
  // keys with space 0.
  options.axes.presentations.resize(1);
  options.axes.textSizes = {ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::accessibility2};
  options.axes.systemVersions.resize(1);
  const AuditResult result = run(options);
  const AuditSpace space(widgets(), runWorld(), options.axes, 1);
  const VariantSpace& grid = space.spaces().front();
  std::set<std::string> severities;
  for (const AuditFault& fault : result.faults) {
    SCOPED_TRACE(fault.code + " " + fault.element);
    std::uint64_t count = 0;
    std::optional<Severity> most;  // of the findings that show it; error is the least
    // The whole grid is walked, so the counts agree only if the run covered it all. Each matching
    // finding adds one, so two with the same code and element in one variant would count twice.
    for (std::uint64_t index = 0; index < grid.size(); ++index) {
      for (const AuditFinding& finding : auditFindings(space.draw({0, index}))) {
        if (finding.code != fault.code || finding.element != fault.element) continue;
        ++count;
        // The first match stands in for the missing value, then the lesser wins: a warning
        // followed by an error gives error, and a later info changes nothing.
        most = std::min(most.value_or(finding.severity), finding.severity);
      }
    }
    EXPECT_EQ(fault.count, count);
    ASSERT_TRUE(most);
    EXPECT_STREQ(widgetkit::nameOf(fault.severity), widgetkit::nameOf(*most));
    severities.insert(widgetkit::nameOf(fault.severity));
  }
  // The badge's initial, exempt from contrast, is a fault of its own severity: info.
  EXPECT_EQ(severities, (std::set<std::string>{"error", "warning", "info"}));
}

TEST_F(AuditTest, ABudgetLaysOutThatManyVariants) {
  AuditOptions options;
  options.axes = narrowed();
  // A budget of 1 is less than the two presentations, so it must hold even when they cannot each
  // have a variant.
  for (const std::uint64_t budget : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{300}}) {
    SCOPED_TRACE(budget);
    options.budget = budget;
    const AuditResult result = run(options);
    EXPECT_EQ(result.variants, budget);
    for (const AuditFault& fault : result.faults) EXPECT_LE(fault.count, budget);
  }
}

TEST_F(AuditTest, AllowedFaultsDoNotFailAndThoseNoLongerFoundAreNamed) {
  AuditOptions options;
  options.axes = narrowed();
  const AuditResult first = run(options);
  ASSERT_TRUE(first.failed());
  for (const AuditFault& fault : first.faults) {
    options.allowed.push_back({fault.code, fault.presentation, fault.element, "known"});
  }
  // The narrowed axes hold no minimal presentation, so no run here can find this one and it must
  // come back as stale.
  const AllowedFault gone{"overflow", "minimal", "Text[0]", "fixed last week"};
  options.allowed.push_back(gone);
  const AuditResult allowed = run(options);
  EXPECT_FALSE(allowed.failed());
  for (const AuditFault& fault : allowed.faults) EXPECT_EQ(fault.allowed, "known");
  // Exactly one stale entry also shows that each of the other entries was matched to a fault.
  EXPECT_EQ(allowed.stale, std::vector{gone});
  EXPECT_NE(err_.find("allowed but not found: overflow minimal Text[0]"), std::string::npos)
      << err_;

  // One error fault left off the list fails the run again.
  const auto error = std::find_if(first.faults.begin(), first.faults.end(),
                                  [](const auto& f) { return f.severity == Severity::error; });
  // The entry is found by equality, so it is rebuilt with the same reason. The stale entry stays
  // listed, but the run above passed with it, so the failure comes from the erased one.
  options.allowed.erase(
      std::find(options.allowed.begin(), options.allowed.end(),
                AllowedFault{error->code, error->presentation, error->element, "known"}));
  EXPECT_TRUE(run(options).failed());
}

TEST_F(AuditTest, ThePrivateStoresAreRemovedWhenTheRunEnds) {
  const char* before = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer getenv returned; afterwards the pointer
  // is only tested for null.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", scratch_.c_str(), 1);
  AuditOptions options;
  options.axes = narrowed();
  options.budget = 50;
  run(options);
  // Restored before the check, with an unset variable kept distinct from an empty one, so later
  // tests in the process see the environment they started with.
  if (before != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(fs::is_empty(scratch_));
}

TEST_F(AuditTest, TheReportIsWrittenOnlyIntoAFolderOfItsOwn) {
  AuditOptions options;
  options.axes = narrowed();
  options.budget = 200;
  options.report = scratch_ / "report";
  const AuditResult result = run(options);
  const fs::path images = *options.report / "images";
  std::size_t pictures = 0;
  for (const auto& item : fs::directory_iterator(images))
    pictures += item.path().string().ends_with(".smallest.png");
  EXPECT_EQ(pictures, result.faults.size());
  std::ifstream page(*options.report / "index.html");
  const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("<title>Audit report</title>"), std::string::npos);
  for (const AuditFault& fault : result.faults) {
    EXPECT_FALSE(fault.command.empty());
    EXPECT_TRUE(fault.smallest.containers || fault.smallest.stateFile) << fault.element;
  }

  // Again into the earlier report: its own old pictures go, anything else stays.
  std::ofstream(images / "fault-999.smallest.png") << "old";
  // Both planted files are PNGs, so the clean-up has to go by the report's own naming and not by
  // the extension.
  std::ofstream(images / "notes.png") << "mine";
  run(options);
  EXPECT_FALSE(fs::exists(images / "fault-999.smallest.png"));
  EXPECT_TRUE(fs::exists(images / "notes.png"));

  struct Case {
    const char* label;
    // Called inside the loop, so each folder is made just before its own case.
    std::function<fs::path()> arrange;
  };
  const std::vector<Case> cases = {
      {"a folder of someone else's",
       [&] {
         fs::create_directories(scratch_ / "project");
         std::ofstream(scratch_ / "project" / "notes.txt") << "keep";
         return scratch_ / "project";
       }},
      {"a link to a report",
       [&] {
         // The target is a genuine audit report, which the run above accepted, so only the link
         // can be the reason to refuse.
         fs::create_directory_symlink(*options.report, scratch_ / "link");
         return scratch_ / "link";
       }},
      {"a snapshot report",
       [&] {
         fs::create_directories(scratch_ / "snapshots");
         // An index.html alone does not make the folder the audit's: the title differs from the
         // one checked above.
         std::ofstream(scratch_ / "snapshots" / "index.html") << "<title>Snapshot report</title>";
         return scratch_ / "snapshots";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    options.report = c.arrange();
    const auto listing = [&] {
      std::set<std::string> names;
      for (const auto& item : fs::recursive_directory_iterator(scratch_)) names.insert(item.path());
      return names;
    };
    // Taken after the folder is arranged and before the run, so a refusal must neither add nor
    // remove a path anywhere under scratch_, the earlier report included. Names are compared, not
    // contents.
    const std::set<std::string> before = listing();
    EXPECT_THROW(run(options), RequestError);
    EXPECT_EQ(listing(), before);
  }
}

}  // namespace
}  // namespace host
