#include "home/data/attendance_line.hpp"

#include <string>
#include <utility>

namespace toval {

AttendanceLine attendanceLine(TovalEntry entry) {
  if (entry.signedOut) {
    const ui::LocalizedStringKey signIn("سجّل الدخول في توفال");
    return {signIn, signIn, false};
  }
  if (entry.attState == atWorkState) {
    // The time is shown as stored, never parsed; with none the literals end in their separator.
    std::string time = std::move(entry.attTime).value_or("");
    return {ui::LocalizedStringKey::formatted("أنت على رأس العمل · ", time),
            ui::LocalizedStringKey::formatted("حضور ", time), true};
  }
  if (entry.attState == dayCompleteState) {
    const ui::LocalizedStringKey dayComplete("اكتمل دوام اليوم ✓");
    return {dayComplete, dayComplete, true};
  }
  const ui::LocalizedStringKey notYet("لم تسجّل حضورك بعد");
  return {notYet, notYet, false};
}

}  // namespace toval
