/*
 * Shortens a type name and turns a state record into findings. The caller's function decodes from
 * a container that notes each key it is asked for; the record's own keys are then held against
 * those notes, so what counts as ignored follows from the decode itself, not from a separate list
 * of fields. A DecodingError becomes a finding and does not reach the caller.
 */
#include "platform/activitykit/activity_configuration.hpp"

#include <algorithm>
#include <optional>

namespace activitykit::detail {

std::string unqualifiedTypeName(std::string_view qualified) {
  // Only the scopes before any template arguments count: "ns::Box<ns::T>" is "Box<ns::T>".
  const auto arguments = qualified.find('<');
  // Without a '<' the whole name is searched. In "ns::Box<ns::T>" the '<' is at 7 and the last
  // "::" before it at 2, so the result starts at 4.
  const auto scope = qualified.substr(0, arguments).rfind("::");
  return std::string(scope == std::string_view::npos ? qualified : qualified.substr(scope + 2));
}

}  // namespace activitykit::detail

namespace activitykit::detail {

namespace {

using widgetkit::Finding;

// A record of thousands of keys gets this many findings and one that counts the rest.
constexpr std::size_t mostIgnoredKeysNamed = 20;

// The first near miss in the order asked wins, not the closest; no match gives an empty string,
// which the caller tests for.
std::string nearMissOf(std::string_view key, const std::vector<std::string>& asked) {
  for (const std::string& known : asked) {
    if (widgetkit::isNearMiss(key, known)) return known;
  }
  return {};
}

}  // namespace

std::vector<Finding> diagnoseState(
    std::string_view stateRecord,
    const std::function<std::vector<Finding>(const foundation::KeyedDecodingContainer&)>&
        decodeAndCheck) {
  std::vector<Finding> findings;
  std::vector<std::string> asked;
  // Declared outside the try so that a record whose decode throws midway still has its keys listed
  // below.
  std::optional<foundation::KeyedDecodingContainer> record;
  try {
    record = foundation::JSONDecoder().container(stateRecord).notingKeysAsked(asked);
    findings = decodeAndCheck(*record);
  } catch (const foundation::DecodingError& error) {
    findings.push_back(
        Finding{.severity = Finding::Severity::error,
                .subject = error.key() ? widgetkit::escapedStored(*error.key()) : "state record",
                .code = foundation::toString(error.kind()),
                .message = "the state record does not decode (" +
                           widgetkit::escapedStored(error.debugDescription(), 160) +
                           "): the Live Activity gets no state and shows no presentation",
                .stored = std::nullopt,
                .shown = std::nullopt});
  }
  // Empty only when the container could not be opened; the error finding is then the whole result.
  if (!record) return findings;

  std::size_t ignored = 0;
  for (const std::string& key : record->allKeys()) {
    if (std::find(asked.begin(), asked.end(), key) != asked.end()) continue;
    // With 25 ignored keys, 20 are named and the last finding counts the other 5; keys past the
    // limit skip the near-miss search.
    if (++ignored > mostIgnoredKeysNamed) continue;
    const std::string nearMiss = nearMissOf(key, asked);
    findings.push_back(Finding{
        .severity = nearMiss.empty() ? Finding::Severity::info : Finding::Severity::warning,
        .subject = widgetkit::escapedStored(key),
        .code = "ignored-key",
        .message = nearMiss.empty()
                       ? "the state decoder reads no such key; its value is ignored"
                       : "the state decoder reads no such key; its value is ignored (did you "
                         "mean \"" +
                             nearMiss + "\"?)",
        .stored = std::nullopt,
        .shown = std::nullopt});
  }
  if (ignored > mostIgnoredKeysNamed) {
    findings.push_back(Finding{.severity = Finding::Severity::info,
                               .subject = "state record",
                               .code = "ignored-keys",
                               .message = std::to_string(ignored - mostIgnoredKeysNamed) +
                                          " more keys the state decoder ignores",
                               .stored = std::nullopt,
                               .shown = std::nullopt});
  }
  return findings;
}

}  // namespace activitykit::detail
