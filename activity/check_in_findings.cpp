/*
 * Compares a check-in with the given instant and reports what the timer will show. At most one
 * problem is listed first, an error for a date counted from the wrong epoch or a warning for one
 * in the future or past the timer's window, and an info finding closes the list. The timer's text
 * comes from the same ElapsedTimer the views draw, so the report follows the picture.
 */
#include "activity/check_in_findings.hpp"

#include <cmath>
#include <string>

#include "activity/elapsed_timer.hpp"
#include "platform/ui/timer_text.hpp"

namespace toval {

namespace {

using widgetkit::Finding;

// A 1970-counted check-in is taken for one it would be when it lands this close to now.
constexpr double sameDay = 24 * 3600.0;

// The finite test is needed beside the range test: a comparison with NaN is false and would let it
// through to the ISO writer.
std::string instantText(foundation::Date date) {
  // Dates past the writer's range (hundreds of millions of years) are still numbers.
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()) ||
      std::fabs(date.timeIntervalSinceReferenceDate()) > 8e15) {
    return std::to_string(date.timeIntervalSinceReferenceDate()) + " s after 2001-01-01";
  }
  return date.iso8601String();
}

// "3 h 05 min", "31 years"; whole minutes, as a timer reader thinks of them.
std::string spanText(double seconds) {
  // An average year of 31,557,600 s. The 978,307,200 s between the 1970 and 2001 epochs divide to
  // just over 31, cut to "31 years".
  const double year = 365.25 * 86400;
  if (seconds >= 2 * year) return std::to_string(static_cast<long long>(seconds / year)) + " years";
  // Starting at two days keeps "1 days" from appearing: 36 hours falls through and reads "36 h 00
  // min".
  if (seconds >= 2 * 86400) {
    return std::to_string(static_cast<long long>(seconds / 86400)) + " days";
  }
  const auto minutes = static_cast<long long>(seconds / 60);
  if (minutes < 60) return std::to_string(minutes) + " min";
  // Pads the minutes to two digits: 185 minutes give 3 and 5, written "3 h 05 min".
  const std::string rest = std::to_string(minutes % 60);
  return std::to_string(minutes / 60) + " h " + (rest.size() < 2 ? "0" : "") + rest + " min";
}

}  // namespace

std::vector<Finding> checkInFindings(const TovalAttendanceAttributes::ContentState& state,
                                     foundation::Date now) {
  std::vector<Finding> findings;
  const foundation::Date checkIn = state.checkInDate;
  const std::string subject(TovalAttendanceAttributes::ContentState::checkInDateKey);
  const std::string stored = instantText(checkIn);
  const std::string shown = ui::timerText(ElapsedTimer{checkIn}.timer(), now);
  // Positive when the check-in is past, negative when it is ahead; the messages below negate it to
  // get a span.
  const double ago = now.timeIntervalSince(checkIn);

  if (ago < 0) {
    // The number as a 1970-based sender meant it.
    const foundation::Date meant =
        foundation::Date::fromTimeIntervalSince1970(checkIn.timeIntervalSinceReferenceDate());
    // With now at 819,279,000 s after 2001, a stored 1,797,575,400 lies about 31 years ahead. Read
    // from 1970 it is 819,268,200 s after 2001, so meantAgo is 10,800 s, three hours, and the
    // error is chosen.
    const double meantAgo = now.timeIntervalSince(meant);
    // The absolute value also accepts a reading slightly ahead of now, which the message words as
    // "from now".
    if (std::fabs(meantAgo) <= sameDay) {
      findings.push_back(Finding{
          .severity = Finding::Severity::error,
          .subject = subject,
          .code = "check-in-counted-from-1970",
          .message = "the check-in is " + spanText(-ago) + " from now, so the timer stands at " +
                     shown + "; counted from 1970 the same number is " + instantText(meant) + " (" +
                     spanText(std::fabs(meantAgo)) + (meantAgo >= 0 ? " ago" : " from now") +
                     "): write seconds since 2001-01-01, the encoder's default date form",
          .stored = stored,
          .shown = shown});
    } else {
      // No reading from 1970 lands near now, so the date is taken as written and rates just a
      // warning.
      findings.push_back(Finding{.severity = Finding::Severity::warning,
                                 .subject = subject,
                                 .code = "check-in-future",
                                 .message = "the check-in is " + spanText(-ago) +
                                            " from now, so the timer stands at " + shown +
                                            " until then",
                                 .stored = stored,
                                 .shown = shown});
    }
  } else if (ago > ElapsedTimer::window) {
    // The test is strict: at exactly 72,000 s the timer has only just reached its end and nothing
    // is reported.
    findings.push_back(
        Finding{.severity = Finding::Severity::warning,
                .subject = subject,
                .code = "check-in-stale",
                .message = "the check-in was " + spanText(ago) +
                           " ago, more than the timer's 20 hours, so the timer stands at " + shown,
                .stored = stored,
                .shown = shown});
  }
  // Added whatever the branches above did, so the list is never empty and this finding is last.
  findings.push_back(Finding{.severity = Finding::Severity::info,
                             .subject = subject,
                             .code = "timer",
                             .message = "the check-in is " + stored + ": the timer shows " + shown,
                             .stored = stored,
                             .shown = shown});
  return findings;
}

}  // namespace toval
