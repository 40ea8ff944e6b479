// The bytes are a Live Activity state record, handed to the activity widget the way the host hands
// one over. A record that does not decode must say so with a DecodingError; any other exception
// escapes to libFuzzer as a finding. A record that decodes is drawn as far as views go: every
// presentation resolved at a few host instants, so a far-off or fractional check-in reaches the
// timer and the check-in time too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "activity/attendance_live_activity_widget.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const widgetkit::ActivityWidgetDescription& description() {
  static const widgetkit::ActivityWidgetDescription widget =
      toval::AttendanceLiveActivityWidget{}.body();
  return widget;
}

void resolveEvery(const widgetkit::ActivityPresentations& presentations,
                  const ui::EnvironmentValues& environment) {
  (void)ui::resolve(presentations.lockScreen, environment);
  for (const auto* region : {&presentations.expandedLeading, &presentations.expandedTrailing,
                             &presentations.expandedCenter, &presentations.expandedBottom}) {
    if (*region) (void)ui::resolve((*region)->content, environment);
  }
  (void)ui::resolve(presentations.compactLeading, environment);
  (void)ui::resolve(presentations.compactTrailing, environment);
  (void)ui::resolve(presentations.minimal, environment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record(reinterpret_cast<const char*>(data), size);

  std::optional<widgetkit::ActivityPresentations> presentations;
  try {
    presentations = description().presentations(record);
  } catch (const foundation::DecodingError& error) {
    check(*error.what() != '\0');
    return 0;
  }

  // What the widget decoded is what the record's own decoder reads, and it writes back unchanged.
  using State = toval::TovalAttendanceAttributes::ContentState;
  const foundation::JSONDecoder decoder;
  const State state = State::decode(decoder.container(record));
  foundation::KeyedEncodingContainer writer = foundation::JSONEncoder().container();
  state.encode(writer);
  check(State::decode(decoder.container(writer.json())) == state);

  ui::EnvironmentValues environment;
  environment.locale = "ar";
  environment.timeZone = "Asia/Riyadh";
  environment.layoutDirection = ui::LayoutDirection::rightToLeft;
  // Before the check-in, a working day after it, and the far future of the host clock.
  for (const double offset : {-60.0, 8.5 * 3600, 4e9}) {
    environment.now = state.checkInDate.addingTimeInterval(offset);
    resolveEvery(*presentations, environment);
  }
  environment.now = foundation::Date(0);
  resolveEvery(*presentations, environment);
  return 0;
}
