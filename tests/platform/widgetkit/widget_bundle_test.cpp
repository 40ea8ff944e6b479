/*
 * Checks that WidgetBundleMain turns a bundle's body into an ordered list of widget descriptions,
 * passes it to the installed host runner and keeps the runner's return value for lastHostStatus.
 * Small probe widgets and bundles supply the input, and a recording runner writes what it receives
 * into the shared `seen`. The runner must be installed before a bundle is run.
 */
#include "platform/widgetkit/widget_bundle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgetkit/static_configuration.hpp"
#include "platform/widgetkit/widget.hpp"
#include "tests/platform/widgetkit/probe.hpp"

namespace widgetkit {
namespace {

using testing::probeContent;
using testing::ProbeEntry;
using testing::ProbeProvider;

struct HomeProbe {
  auto body() const {
    ProbeProvider provider;
    provider.placeholderEntry = ProbeEntry{foundation::Date(0), 18, {}};
    return StaticConfiguration("HomeProbe", provider, probeContent)
        .supportedFamilies({WidgetFamily::systemSmall});
  }
};

// The shape of an activity configuration: a value that turns into the erased activity form.
struct ActivityProbeConfiguration {
  std::string kind;
  // Implicit, so a widget's body can return this configuration and still be taken as an
  // ActivityWidgetDescription.
  operator ActivityWidgetDescription() const {  // NOLINT(google-explicit-constructor)
    ActivityWidgetDescription widget;
    widget.kind = kind;
    widget.attributesType = "ProbeAttributes";
    return widget;
  }
};
struct ActivityProbe {
  std::string kind;
  ActivityProbeConfiguration body() const { return {kind}; }
};

// The home widget sits between two activities, so grouping the list by kind of widget would change
// the order and fail the test.
struct Bundle {
  auto body() const {
    return TupleWidget(ActivityProbe{"FirstActivity"}, HomeProbe{}, ActivityProbe{"LastActivity"});
  }
};
// As activity configurations come: with no kind, which the widget's type name gives.
struct UnnamedActivityWidget {
  ActivityProbeConfiguration body() const { return {""}; }
};
struct UnnamedActivityBundle {
  auto body() const { return TupleWidget(HomeProbe{}, UnnamedActivityWidget{}); }
};
// The body is a bare widget with no TupleWidget around it, which a bundle must accept as a list of
// one.
struct SingleWidgetBundle {
  HomeProbe body() const { return {}; }
};

// These checks fail the build, not the run. Together they keep the two concepts apart, so a bundle
// cannot pass for a widget or the reverse.
static_assert(Widget<HomeProbe> && Widget<ActivityProbe>);
static_assert(!Widget<Bundle>, "a bundle's body is no configuration");
static_assert(WidgetBundle<Bundle> && WidgetBundle<SingleWidgetBundle>);
static_assert(!WidgetBundle<HomeProbe>, "a widget's body is no list of widgets");

// What the host saw on its last run: each widget as "kind" or "kind/attributes".
std::vector<std::string> seen;
int recordingRunner(const std::vector<WidgetDescription>& widgets) {
  seen.clear();
  for (const WidgetDescription& widget : widgets) {
    if (const auto* activity = std::get_if<ActivityWidgetDescription>(&widget)) {
      seen.push_back(activity->kind + "/" + activity->attributesType);
    } else {
      // std::get throws if the variant holds anything but a static widget, so a further kind of
      // description would need its own branch here.
      const auto& home = std::get<StaticWidgetDescription>(widget);
      // The description is live: the host can ask its provider through it.
      const auto count = std::get<std::int64_t>(home.placeholder({}).fields[1].value);
      seen.push_back(home.kind + "=" + std::to_string(count));
    }
  }
  // Differs from both 0 and the 70 used when no host is installed, so the status check can only
  // pass on the runner's own value.
  return 3;
}

class WidgetBundleMainTest : public ::testing::Test {
 protected:
  // The runner outlives a single test, so it is removed here and cannot leak into the next one.
  void TearDown() override { installHostRunner(nullptr); }
};

TEST_F(WidgetBundleMainTest, HandsTheHostEveryWidgetInOrderAndKeepsItsStatus) {
  struct Row {
    const char* label;
    // Each instantiation of WidgetBundleMain has this same plain signature, which lets different
    // bundles share one table.
    void (*run)();
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"tuple of both kinds",
       WidgetBundleMain<Bundle>,
       {"FirstActivity/ProbeAttributes", "HomeProbe=18", "LastActivity/ProbeAttributes"}},
      {"single widget", WidgetBundleMain<SingleWidgetBundle>, {"HomeProbe=18"}},
      {"activity named by its widget's type",
       WidgetBundleMain<UnnamedActivityBundle>,
       {"HomeProbe=18", "UnnamedActivityWidget/ProbeAttributes"}},
  };
  installHostRunner(recordingRunner);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The runner clears the list too, but only when called. Clearing here keeps a run that never
    // reaches it from being judged on the previous row's widgets.
    seen.clear();
    row.run();
    EXPECT_EQ(seen, row.expected);
    EXPECT_EQ(lastHostStatus(), 3);
  }
}

TEST_F(WidgetBundleMainTest, WithNoHostInstalledSaysSoAndExitsWithSeventy) {
  installHostRunner(nullptr);
  ::testing::internal::CaptureStderr();
  // Returns to the caller even without a host, so the captured message and the status can be read
  // afterwards.
  WidgetBundleMain<Bundle>();
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lastHostStatus(), 70);
  EXPECT_NE(message.find("no widget host is installed"), std::string::npos) << message;
}

}  // namespace
}  // namespace widgetkit
