// Asking the extension and drawing run in the world given, with no scope opened by the caller:
// what a provider, a presentation's view function and a view's body read through the platform's
// ambient API (the clock, the store's root, the current locale and zone, the system's version) is
// the world's, and the thread is left without a world afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/surface.hpp"

namespace host {
namespace {

// What the ambient API reads on this thread.
std::string ambient() {
  return foundation::Clock::now().iso8601String() + " " +
         foundation::UserDefaults::containersRoot().string() + " " +
         foundation::Locale::current().identifier() + " " +
         foundation::TimeZone::current().identifier() + " " +
         foundation::ProcessInfo::operatingSystemVersion().string();
}

// Read when the tree is resolved, as a draw resolves it.
struct AmbientView {
  ui::View body() const { return ui::Text::verbatim(ambient()); }
};

HostWorld distantWorld() {
  HostWorld world;
  world.containersRoot = "/nowhere/containers";
  world.fixedNow = foundation::Date::fromISO8601("2031-05-06T07:08:09Z");
  world.locale = foundation::Locale::fromIdentifier("fr_FR");
  world.timeZone = foundation::TimeZone::fromIdentifier("Pacific/Kiritimati");
  world.systemVersion = {16, 4, 0};
  return world;
}

widgetkit::ErasedEntry ambientEntry() {
  return {.date = foundation::Clock::now(), .fields = {{"seen", ambient()}}, .view = [] {
            return ui::View(AmbientView{});
          }};
}

widgetkit::StaticWidgetDescription ambientWidget() {
  widgetkit::StaticWidgetDescription widget;
  widget.placeholder = [](const widgetkit::TimelineProviderContext&) { return ambientEntry(); };
  widget.snapshot = widget.placeholder;
  widget.timeline = [](const widgetkit::TimelineProviderContext&) {
    return widgetkit::ErasedTimeline{.entries = {ambientEntry()}};
  };
  return widget;
}

// The lock screen's view is made when the presentations are, the minimal island's is resolved
// when it is drawn.
widgetkit::ActivityPresentations ambientPresentations() {
  const ui::View made = ui::Text::verbatim(ambient());
  const ui::View resolved = AmbientView{};
  return {.lockScreen = made,
          .compactLeading = resolved,
          .compactTrailing = resolved,
          .minimal = resolved};
}

widgetkit::ActivityWidgetDescription ambientActivity() {
  widgetkit::ActivityWidgetDescription activity;
  activity.presentations = [](std::string_view) { return ambientPresentations(); };
  return activity;
}

std::string firstText(const std::vector<layout::LaidOutNode>& nodes) {
  for (const layout::LaidOutNode& node : nodes) {
    if (node.text) return node.text->request.text;
    if (std::string found = firstText(node.children); !found.empty()) return found;
  }
  return {};
}

std::string seenBy(const widgetkit::ErasedEntry& entry) {
  return std::get<std::string>(entry.fields.front().value);
}

TEST(SurfaceWorld, AskingAndDrawingReadTheWorldGivenWithNoScopeOpen) {
  const HostWorld world = distantWorld();
  const std::string inWorld = world.fixedNow->iso8601String() + " /nowhere/containers " +
                              world.locale->identifier() + " Pacific/Kiritimati 16.4.0";
  ASSERT_EQ(foundation::WorldScope::current(), nullptr);
  ASSERT_NE(ambient(), inWorld) << "the process's own world must differ for this to tell";

  const auto widget = ambientWidget();
  const auto activity = ambientActivity();
  const auto family = ui::WidgetFamily::systemSmall;
  struct Case {
    const char* label;
    std::function<std::string()> seen;
  };
  const Case cases[] = {
      {"a timeline's entry",
       [&] { return seenBy(entryFor(widget, EntryKind::timeline, family, world)); }},
      {"a placeholder",
       [&] { return seenBy(entryFor(widget, EntryKind::placeholder, family, world)); }},
      {"a snapshot", [&] { return seenBy(entryFor(widget, EntryKind::snapshot, family, world)); }},
      {"a gallery's snapshot",
       [&] { return seenBy(entryFor(widget, EntryKind::preview, family, world)); }},
      {"a widget's view as drawn",
       [&] { return firstText(drawWidget(ambientEntry(), family, world).content); }},
      {"presentations as made",
       [&] {
         return firstText(drawActivity(presentationsFor(activity, "{}", world),
                                       ActivityPresentation::lockScreen, world)
                              .content);
       }},
      {"an activity's view as drawn",
       [&] {
         return firstText(
             drawActivity(ambientPresentations(), ActivityPresentation::minimal, world).content);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.seen(), inWorld) << c.label;
    EXPECT_EQ(foundation::WorldScope::current(), nullptr) << c.label;
  }
  EXPECT_EQ(entryFor(widget, EntryKind::timeline, family, world).date, *world.fixedNow);
}

}  // namespace
}  // namespace host
