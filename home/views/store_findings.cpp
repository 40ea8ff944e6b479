/*
 * Explains, as an ordered list of findings, how the stored values became what the widget shows.
 * storeFindings loads the entry once through loadEntry, which also fills an EntryReading with the
 * raw values and any trouble met on the way. The explain functions then compare that raw reading
 * with the finished entry and append to one shared Findings list, so their call order is the order
 * of the report. The checks of single keys run only when the store was opened, while the closing
 * summary is added in every case.
 */
#include "home/views/store_findings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "home/data/attendance_line.hpp"
#include "home/data/load_entry.hpp"
#include "home/views/leave_numbers.hpp"

namespace toval {

namespace {

using foundation::PropertyListValue;
using widgetkit::Finding;
using Severity = Finding::Severity;
using OpenReport = foundation::UserDefaults::OpenReport;

// Unknown "widget_" keys named before the rest are only counted.
constexpr std::size_t mostUnknownKeysNamed = 20;

std::string realText(double value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 12.5 gives "12.5" and 12.0 gives just "12". That form fits easily in 64 characters, which is
  // why only the end pointer is used.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// The stored value as a finding quotes it: texts quoted and escaped, numbers as written,
// containers by their size.
std::string storedText(const PropertyListValue& value) {
  // The kind decides which alternative getIf is asked for, so each result is dereferenced without
  // a null test; a new case must keep kind and type paired. The return after the switch covers a
  // value outside the listed kinds.
  switch (value.kind()) {
    case PropertyListValue::Kind::integer:
      return value.getIf<PropertyListValue::Integer>()->decimalText();
    case PropertyListValue::Kind::real:
      return realText(*value.getIf<double>());
    case PropertyListValue::Kind::boolean:
      return *value.getIf<bool>() ? "true" : "false";
    case PropertyListValue::Kind::string:
      return widgetkit::quotedStored(*value.getIf<std::string>());
    case PropertyListValue::Kind::date: {
      // A date may have no ISO form, and the fallback words keep the finding readable instead of
      // dereferencing an empty optional.
      const auto iso = value.getIf<PropertyListValue::Date>()->iso8601();
      return "<date " + iso.value_or("out of range") + ">";
    }
    case PropertyListValue::Kind::data:
      return "<" + std::to_string(value.getIf<PropertyListValue::Data>()->size()) + " bytes>";
    case PropertyListValue::Kind::array:
      return "<list of " + std::to_string(value.getIf<PropertyListValue::Array>()->size()) + ">";
    case PropertyListValue::Kind::dictionary:
      return "<dictionary of " +
             std::to_string(value.getIf<PropertyListValue::Dictionary>()->size()) + " keys>";
  }
  return "?";
}

const char* kindPhrase(const PropertyListValue& value) {
  switch (value.kind()) {
    case PropertyListValue::Kind::integer:
      return "an integer";
    case PropertyListValue::Kind::real:
      return "a real number";
    case PropertyListValue::Kind::boolean:
      return "a boolean";
    case PropertyListValue::Kind::string:
      return "a text";
    case PropertyListValue::Kind::date:
      return "a date";
    case PropertyListValue::Kind::data:
      return "data";
    case PropertyListValue::Kind::array:
      return "a list";
    case PropertyListValue::Kind::dictionary:
      return "a dictionary";
  }
  return "a value";
}

// A boolean does not count as a number here, so a stored true is reported as a wrong type rather
// than as a balance out of range.
bool isNumber(const PropertyListValue& value) {
  return value.kind() == PropertyListValue::Kind::integer ||
         value.kind() == PropertyListValue::Kind::real;
}

// A text made only of an optional minus and ASCII digits, as a sender that writes numbers as
// text would store one.
bool isDigitsText(std::string_view text) {
  // The sign goes first so that a lone "-" is caught as empty and the limit counts digits only; 19
  // is how many the largest signed 64-bit integer has. "-12" passes, while "+12", "12.5" and
  // digits outside ASCII do not.
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string systemMessage(int error) {
  // Zero means that no system error was recorded, and strerror(0) would give a misleading success
  // text. The message is copied at once because strerror may reuse its buffer.
  return error != 0 ? std::string(std::strerror(error)) : std::string("no reason given");
}

// Collects findings in the order they are added, which is the order the caller receives them.
class Findings {
 public:
  // The subject is copied because callers pass views of keys. An omitted stored or shown stays
  // nullopt, which keeps "nothing to quote" distinct from an empty text.
  void add(Severity severity, std::string_view subject, std::string code, std::string message,
           std::optional<std::string> stored = std::nullopt,
           std::optional<std::string> shown = std::nullopt) {
    list_.push_back(Finding{severity, std::string(subject), std::move(code), std::move(message),
                            std::move(stored), std::move(shown)});
  }
  // Moves the list out, so it is meant to be the last call on the object.
  std::vector<Finding> take() { return std::move(list_); }

 private:
  std::vector<Finding> list_;
};

// Adds at most one finding. The container is judged first, and each failure there returns, since
// the state of the store means nothing until its container has been opened.
void explainOpening(const EntryReading& reading, Findings& findings) {
  const OpenReport& opening = reading.opening;
  const std::string container = widgetkit::quotedStored(opening.containerPath, 160);
  const std::string store = widgetkit::quotedStored(opening.storePath, 160);
  switch (opening.container) {
    case OpenReport::Container::invalidName:
      findings.add(Severity::error, storeSuiteName, "suite-name-invalid",
                   "the suite name cannot name an app group's container");
      return;
    case OpenReport::Container::missing:
      findings.add(Severity::error, storeSuiteName, "container-missing",
                   "the app group's container " + container +
                       " does not exist, so the store cannot be opened (is --containers the "
                       "root of the app groups' containers?)");
      return;
    case OpenReport::Container::unreadable:
      findings.add(Severity::error, storeSuiteName, "container-unreadable",
                   "the app group's container " + container + " cannot be opened (" +
                       systemMessage(opening.error) + "), so the store cannot be opened");
      return;
    case OpenReport::Container::opened:
      break;
  }
  switch (opening.store) {
    // Neither state needs a finding: the store was read, or it was not looked at.
    case OpenReport::Store::read:
    case OpenReport::Store::notLooked:
      return;
    // A missing or an empty store is only a warning, because an app that has not written anything
    // yet can leave either. The cases after these two are errors: something is there, but it
    // cannot be used.
    case OpenReport::Store::missing:
      findings.add(Severity::warning, storeSuiteName, "store-missing",
                   "there is no store at " + store +
                       ": every key reads as absent (has the app written to this suite?)");
      return;
    case OpenReport::Store::empty:
      findings.add(Severity::warning, storeSuiteName, "store-empty",
                   "the store " + store + " is an empty file: every key reads as absent");
      return;
    case OpenReport::Store::notRegular:
      findings.add(Severity::error, storeSuiteName, "store-not-a-file",
                   "the store " + store +
                       " is not a regular file (a link, a folder or a device): it is not "
                       "followed, and every key reads as absent");
      return;
    case OpenReport::Store::tooLarge:
      findings.add(Severity::error, storeSuiteName, "store-too-large",
                   "the store " + store + " is larger than " +
                       std::to_string(foundation::UserDefaults::maxStoreSize) +
                       " bytes: it is not read, and every key reads as absent");
      return;
    case OpenReport::Store::unreadable:
      findings.add(Severity::error, storeSuiteName, "store-unreadable",
                   "the store " + store + " cannot be read (" + systemMessage(opening.error) +
                       "): every key reads as absent");
      return;
    case OpenReport::Store::notPropertyList:
      findings.add(Severity::error, storeSuiteName, "store-unparsable",
                   "the store " + store +
                       " is not a property list (binary or XML) with a dictionary at its top: "
                       "every key reads as absent");
      return;
  }
}

// A value that failed to read leaves its optional in the reading empty, just like a key that was
// never stored. This list is what tells the two apart.
bool unreadable(const EntryReading& reading, std::string_view key) {
  return std::find(reading.unreadableValues.begin(), reading.unreadableValues.end(), key) !=
         reading.unreadableValues.end();
}

// A value under one of the widget's keys that the reader could not read: malformed, or past its
// budget. The widget takes it as absent.
bool explainUnreadable(const EntryReading& reading, std::string_view key, const std::string& shown,
                       Findings& findings) {
  // The result tells the caller whether the absence has been explained. On true it returns without
  // adding its own "missing" finding, so one key does not get two explanations.
  if (!unreadable(reading, key)) return false;
  findings.add(Severity::warning, key, "value-unreadable",
               "the store holds a value under this key that does not read (malformed, or too "
               "large): the widget takes it as absent",
               std::nullopt, shown);
  return true;
}

void explainLeave(const EntryReading& reading, const TovalEntry& entry, Findings& findings) {
  // Uses the same function as the view, so the text quoted here is the text the widget draws, em
  // dash included.
  const std::string shown = leaveBalanceText(entry.leaveRemaining, entry.signedOut);
  if (!reading.leave) {
    if (explainUnreadable(reading, leaveKey, shown, findings)) return;
    findings.add(Severity::info, leaveKey, "leave-missing",
                 "no leave balance is stored: the widget shows " + shown + " for it", std::nullopt,
                 shown);
    return;
  }
  const PropertyListValue& value = *reading.leave;
  const std::string stored = storedText(value);
  // A balance in the entry means that the stored value counted. Only a real deserves a note then:
  // a stored 12.0 counts as 12, and an integer needs no explanation. Past this block the value was
  // stored but rejected, and the branches below find out why from its kind.
  if (entry.leaveRemaining) {
    if (value.kind() == PropertyListValue::Kind::real) {
      findings.add(Severity::info, leaveKey, "leave-whole-real",
                   "the balance is stored as the real number " + stored +
                       "; being whole, it counts as the integer " + shown,
                   stored, shown);
    }
    return;
  }
  // The advice to store an integer is added only when the text is plain digits. "12" gets "; store
  // it as the integer 12", while "12 days" is reported without a suggestion.
  if (value.kind() == PropertyListValue::Kind::string) {
    const std::string& text = *value.getIf<std::string>();
    findings.add(Severity::warning, leaveKey, "leave-not-a-number",
                 "the balance is stored as the text " + stored +
                     ", and only a stored number counts: the widget shows " + shown +
                     (isDigitsText(text) ? "; store it as the integer " + text : std::string()),
                 stored, shown);
  } else if (isNumber(value)) {
    // getIf gives null for an integer, which therefore goes to the out-of-range wording. For a
    // real, 12.5 differs from its truncation 12 and is a fraction, while 1e19 is whole but too
    // large. The isfinite test matters for NaN, which is unequal to itself and would otherwise be
    // called a fraction.
    const auto* real = value.getIf<double>();
    const bool fraction = real != nullptr && std::isfinite(*real) && std::trunc(*real) != *real;
    findings.add(Severity::warning, leaveKey, fraction ? "leave-not-whole" : "leave-out-of-range",
                 fraction ? "the balance " + stored +
                                " is not a whole number, and only whole numbers count: the widget "
                                "shows " +
                                shown
                          : "the balance " + stored +
                                " does not fit a signed 64-bit integer: the widget shows " + shown,
                 stored, shown);
  } else {
    findings.add(Severity::warning, leaveKey, "leave-wrong-type",
                 std::string("the balance is stored as ") + kindPhrase(value) +
                     ", not a number: the widget shows " + shown,
                 stored, shown);
  }
}

// Goes through attendanceLine instead of repeating its rules, so the findings follow whatever line
// that function picks for the entry.
std::string lineText(const TovalEntry& entry) {
  return attendanceLine(entry).text.fallbackText();
}

void explainState(const EntryReading& reading, const TovalEntry& entry, Findings& findings) {
  const std::string line = lineText(entry);
  const std::string words = "\"" + std::string(atWorkState) + "\" (at work) and \"" +
                            std::string(dayCompleteState) + "\" (the day complete)";
  // While the user counts as signed out, the message leaves out the not-yet line, because the
  // signed-out state decides what is shown. The line passed as shown is right in both cases.
  if (!reading.attState) {
    if (explainUnreadable(reading, attStateKey, line, findings)) return;
    findings.add(Severity::info, attStateKey, "state-missing",
                 entry.signedOut ? "no attendance state is stored"
                                 : "no attendance state is stored: the widget reads \"" +
                                       std::string(noAttState) + "\" and shows the not-yet line",
                 std::nullopt, line);
    return;
  }
  const PropertyListValue& value = *reading.attState;
  const std::string stored = storedText(value);
  // Numbers are let through because the reader turns them into decimal text. They are then
  // compared as words like any other state, so a stored 1 ends up below as an unknown state with a
  // remark that it was a number.
  if (value.kind() != PropertyListValue::Kind::string && !isNumber(value)) {
    findings.add(Severity::warning, attStateKey, "state-wrong-type",
                 std::string("the state is stored as ") + kindPhrase(value) +
                     ", and only a text counts: the widget reads no state" +
                     (entry.signedOut ? std::string() : " and shows the not-yet line"),
                 stored, line);
    return;
  }
  // The comparison uses the entry's word, not the raw value, so it tests what the widget really
  // received. A stored word equal to noAttState is accepted in silence, since it is the very word
  // an absent state reads as.
  const std::string& word = entry.attState;
  if (word == atWorkState || word == dayCompleteState || word == noAttState) return;
  std::string hint;
  for (const std::string_view known : {atWorkState, dayCompleteState}) {
    // The first known word that is close enough wins, and the test for an empty hint keeps the
    // second from replacing it. The hint is advice only: a near miss still shows the not-yet line.
    if (hint.empty() && widgetkit::isNearMiss(word, known)) {
      hint = "; did you mean \"" + std::string(known) + "\"? Words are compared exactly";
    }
  }
  findings.add(Severity::warning, attStateKey, word.empty() ? "state-empty" : "state-unknown",
               (word.empty() ? std::string("the state is the empty text")
                             : "the state " + widgetkit::quotedStored(word)) +
                   (isNumber(value) ? " (a number, read as its decimal text)" : "") +
                   " matches no line: only " + words + " do, so the widget shows the not-yet line" +
                   hint,
               stored, line);
}

void explainTime(const EntryReading& reading, const TovalEntry& entry, Findings& findings) {
  // The time appears in the line only for a signed-in user whose state is exactly the at-work
  // word. This flag therefore decides below whether a problem with the time is a visible one, a
  // warning, or merely information.
  const bool atWork = !entry.signedOut && entry.attState == atWorkState;
  if (!reading.attTime) {
    if (explainUnreadable(reading, attTimeKey, lineText(entry), findings)) return;
    // Outside the at-work state a missing time changes nothing on the widget, so it is passed over
    // without a finding.
    if (atWork) {
      findings.add(Severity::warning, attTimeKey, "time-missing",
                   "the user is at work but no time is stored: the line ends in its separator",
                   std::nullopt, lineText(entry));
    }
    return;
  }
  const PropertyListValue& value = *reading.attTime;
  const std::string stored = storedText(value);
  // A value was stored but the entry has no time, so its kind was refused. The line is quoted as
  // shown only at work, because otherwise the refusal has no effect on it.
  if (!entry.attTime) {
    findings.add(atWork ? Severity::warning : Severity::info, attTimeKey, "time-wrong-type",
                 std::string("the time is stored as ") + kindPhrase(value) +
                     ", and only a text counts: the widget reads no time" +
                     (atWork ? " and the line ends in its separator" : ""),
                 stored, atWork ? std::optional<std::string>(lineText(entry)) : std::nullopt);
    return;
  }
  // There is no return after this finding, so the check below still runs. A stored 802 with the
  // day complete gives two findings, one for being a number and one for not being shown.
  if (isNumber(value)) {
    findings.add(atWork ? Severity::warning : Severity::info, attTimeKey, "time-number",
                 "the time is stored as the number " + stored +
                     ", which the widget shows as its decimal text " +
                     widgetkit::quotedStored(*entry.attTime) +
                     "; store it as a text such as "
                     "\"08:02\"",
                 stored, widgetkit::quotedStored(*entry.attTime));
  }
  if (!atWork) {
    findings.add(Severity::info, attTimeKey, "time-unused",
                 entry.signedOut ? "the time is not shown while the user counts as signed out"
                                 : "the time is shown only while the state is \"" +
                                       std::string(atWorkState) + "\"",
                 stored);
  }
}

void explainKeys(const EntryReading& reading, Findings& findings) {
  // Pairs each key the widget reads with whether a value was obtained for it. The order matters
  // when a stray key resembles several of them, because the first match is kept.
  const std::pair<std::string_view, bool> read[] = {{leaveKey, reading.leave.has_value()},
                                                    {attStateKey, reading.attState.has_value()},
                                                    {attTimeKey, reading.attTime.has_value()}};
  std::size_t unknown = 0;
  for (const auto& [key, value] : reading.entries) {
    // These keys were already explained one by one, so only the others are examined here.
    if (key == leaveKey || key == attStateKey || key == attTimeKey) continue;
    std::string_view nearMiss;
    for (const auto& [known, present] : read) {
      if (nearMiss.empty() && widgetkit::isNearMiss(key, known)) nearMiss = known;
    }
    const bool ours = key.starts_with("widget_");
    // Other data may share the suite, so a key is mentioned only if it resembles one of the
    // widget's keys or carries their prefix. A key that merely looks similar counts even without
    // the prefix.
    if (nearMiss.empty() && !ours) continue;
    // The count is raised before the test and goes on past the limit, so the closing finding can
    // tell how many were left out. With 23 such keys, 20 are named and the last finding reports 3
    // more.
    if (++unknown > mostUnknownKeysNamed) continue;
    // A near miss is more serious when the key it resembles has no value, since the value was then
    // probably stored under the wrong name. nearMiss was taken from the same array, so the loop
    // finds it whenever it is set; the final return only completes the lambda.
    const bool missing = !nearMiss.empty() && [&] {
      for (const auto& [known, present] : read) {
        if (known == nearMiss) return !present;
      }
      return false;
    }();
    // The key is text from the store and could hold any characters, so it is escaped before it
    // becomes the subject.
    findings.add(missing ? Severity::warning : Severity::info, widgetkit::escapedStored(key),
                 nearMiss.empty() ? "unknown-key" : "near-miss-key",
                 nearMiss.empty()
                     ? "the widget reads no such key"
                     : "the widget reads no such key; it reads \"" + std::string(nearMiss) + "\"" +
                           (missing ? ", which the store lacks" : ", which is also stored"),
                 storedText(value));
  }
  // These entries have no key that could be quoted, so they are reported against the suite as a
  // number.
  if (reading.unreadableKeys > 0) {
    findings.add(Severity::warning, storeSuiteName, "keys-unreadable",
                 std::to_string(reading.unreadableKeys) +
                     " entries of the store have a key that does not read; the widget cannot "
                     "see them");
  }
  if (reading.unlistedValues > 0) {
    findings.add(Severity::warning, storeSuiteName, "values-unlisted",
                 std::to_string(reading.unlistedValues) +
                     " values of the store were not read: its entries share objects that, "
                     "counted at each entry, come to more than one reading of the store decodes; "
                     "they were not checked");
  }
  if (unknown > mostUnknownKeysNamed) {
    findings.add(Severity::info, storeSuiteName, "unknown-keys",
                 std::to_string(unknown - mostUnknownKeysNamed) +
                     " more keys like the widget's that it does not read");
  }
}

}  // namespace

// The entry and the reading come from a single load, so both describe the same state of the store
// even if the app writes while the findings are being built.
std::vector<Finding> storeFindings() {
  EntryReading reading;
  const TovalEntry entry = loadEntry(reading);
  Findings findings;
  explainOpening(reading, findings);
  // Without an opened store each key would look absent, and the report would repeat one cause as
  // several missing values. The finding from explainOpening already covers that case.
  if (reading.opened) {
    explainLeave(reading, entry, findings);
    explainState(reading, entry, findings);
    explainTime(reading, entry, findings);
    explainKeys(reading, findings);
  }
  // Being signed out is derived from the store, not stored in it, so the message names the cause:
  // either nothing usable was found or the store could not be opened.
  if (entry.signedOut) {
    findings.add(Severity::info, storeSuiteName, "signed-out",
                 reading.opened ? "the store holds neither a state text nor a whole-number leave "
                                  "balance, so the user counts as signed out"
                                : "the store cannot be opened, so the user counts as signed out",
                 std::nullopt, lineText(entry));
  }
  // Added without a condition and always last, so the list is never empty and ends with the result
  // that the earlier findings explain.
  findings.add(Severity::info, storeSuiteName, "entry",
               "the widget shows the balance " +
                   leaveBalanceText(entry.leaveRemaining, entry.signedOut) + " and the line " +
                   widgetkit::quotedStored(lineText(entry), 80),
               std::nullopt, lineText(entry));
  return findings.take();
}

}  // namespace toval
