#pragma once

// AttendanceLine: today's attendance in one line of Arabic, in a full and a short form, and whether
// it reports a good state (at work, or the day complete) rather than asking the user to act.

#include <string_view>

#include "home/data/toval_entry.hpp"
#include "platform/ui/localized_string_key.hpp"

namespace toval {

struct AttendanceLine {
  ui::LocalizedStringKey text;
  ui::LocalizedStringKey shortText;  // the line's short form; `short` is a C++ keyword
  bool positive;

  friend bool operator==(const AttendanceLine&, const AttendanceLine&) = default;
};

// The state words the line tells apart; every other word is "not yet checked in".
inline constexpr std::string_view atWorkState = "in";
inline constexpr std::string_view dayCompleteState = "done";

// Reads only signedOut, attState and attTime. The first rule that holds decides: signed out, then
// the exact words "in" and "done" (no trimming or case folding), then anything else.
AttendanceLine attendanceLine(TovalEntry entry);

}  // namespace toval
