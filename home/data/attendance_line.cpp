#include "home/data/attendance_line.hpp"

#include <string>
#include <utility>

namespace toval {
namespace {

// More than any widget can show: the small widget truncates the line to one line, and the medium
// one, where it wraps, fills its height with under 400 characters at the smallest text size. Cut
// here, a stored time shows the same; uncut, a megabyte of it took 34 s and 1.1 GB to render.
constexpr std::size_t shownTimeCodePoints = 1024;

// The first `shownTimeCodePoints` code points, cut before a lead byte so no sequence is split.
std::string shownTime(std::string time) {
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < time.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(time[i]) & 0xC0) == 0x80;
    if (!continuation && ++codePoints > shownTimeCodePoints) {
      time.resize(i);
      break;
    }
  }
  return time;
}

}  // namespace

AttendanceLine attendanceLine(TovalEntry entry) {
  if (entry.signedOut) {
    const ui::LocalizedStringKey signIn("سجّل الدخول في توفال");
    return {signIn, signIn, false};
  }
  if (entry.attState == "in") {
    // The time is shown as stored, never parsed; with none the literals end in their separator.
    std::string time = shownTime(std::move(entry.attTime).value_or(""));
    return {ui::LocalizedStringKey::formatted("أنت على رأس العمل · ", time),
            ui::LocalizedStringKey::formatted("حضور ", time), true};
  }
  if (entry.attState == "done") {
    const ui::LocalizedStringKey dayComplete("اكتمل دوام اليوم ✓");
    return {dayComplete, dayComplete, true};
  }
  const ui::LocalizedStringKey notYet("لم تسجّل حضورك بعد");
  return {notYet, notYet, false};
}

}  // namespace toval
