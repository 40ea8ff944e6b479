// The bytes are a Live Activity state record, read as the host reads standard input and handed
// to the activity widget the way the host hands one over. An input that starts with a NUL (which no
// record does) has a 16-bit count after it, and the rest comes on the stream that many times: a
// small input reaches past the size limit, which the reading must enforce as it goes. A record that
// does not decode must say so with a DecodingError; any other exception escapes to libFuzzer as a
// finding. A record that decodes is drawn as far as views go: every presentation resolved at a few
// host instants, so a far-off or fractional check-in reaches the timer and the check-in time too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "activity/attendance_live_activity_widget.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/state_record_input.hpp"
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

// `piece` `times` over, made as it is read.
class Repeated : public std::streambuf {
 public:
  Repeated(std::string_view piece, std::size_t times) : piece_(piece), left_(times) {}
  std::size_t handedOut() const { return handedOut_; }

 protected:
  int_type underflow() override {
    if (left_ == 0 || piece_.empty()) return traits_type::eof();
    --left_;
    handedOut_ += piece_.size();
    char* begin = const_cast<char*>(piece_.data());
    setg(begin, begin, begin + piece_.size());
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string_view piece_;
  std::size_t left_;
  std::size_t handedOut_ = 0;
};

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
  std::string_view piece(reinterpret_cast<const char*>(data), size);
  std::size_t repeats = 1;
  if (size >= 3 && data[0] == 0) {
    repeats = std::size_t{data[1]} << 8 | data[2];
    piece.remove_prefix(3);
  }
  Repeated stream(piece, repeats);
  std::istream in(&stream);
  std::string read;
  try {
    read = host::readStateRecord(in, "standard input");
  } catch (const host::RequestError&) {
    // Refused once past the limit, having read no further than one byte past it.
    check(piece.size() * repeats > host::maximumStateRecordSize);
    check(stream.handedOut() <= host::maximumStateRecordSize + 1 + piece.size());
    return 0;
  }
  check(read.size() <= host::maximumStateRecordSize && read.size() == piece.size() * repeats);
  const std::string_view record = read;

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
