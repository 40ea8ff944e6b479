/*
 * Turns an audit's result into one indented JSON text. auditJson takes the faults in the order of
 * the result and nests each one's smallest input, whose parts the helpers convert; null stands for
 * what is absent. Ordered objects keep the keys as they are written here, so the same result gives
 * the same text.
 */
#include "workbench/audit/audit_json.hpp"

#include <nlohmann/json.hpp>

namespace host {
namespace {

using nlohmann::ordered_json;

ordered_json storedJson(const std::optional<foundation::PropertyListValue>& value) {
  if (!value) return nullptr;
  using Kind = foundation::PropertyListValue::Kind;
  switch (value->kind()) {
    case Kind::integer: {
      const auto& integer = *value->getIf<foundation::PropertyListInteger>();
      // Signed is tried first, so the unsigned reading serves only integers above its range, such
      // as 9223372036854775808.
      if (const auto small = integer.asInt64()) return *small;
      return *integer.asUInt64();
    }
    case Kind::real:
      return *value->getIf<double>();
    case Kind::boolean:
      return *value->getIf<bool>();
    case Kind::string:
      return *value->getIf<std::string>();
    default:
      break;
  }
  // The audit's stores hold only the kinds a suite can write.
  return nullptr;
}

ordered_json pathOrNull(const std::optional<std::filesystem::path>& path) {
  return path ? ordered_json(path->string()) : ordered_json();
}

ordered_json smallestJson(const SmallestInput& input) {
  ordered_json world{{"device", input.device}, {"textSize", input.textSize},
                     {"scheme", input.scheme}, {"systemVersion", input.systemVersion},
                     {"locale", input.locale}, {"timeZone", input.timeZone},
                     {"now", input.now},       {"strings", pathOrNull(input.strings)}};
  // A default-made value is null, and stays so when the input has no store; `state` below does the
  // same.
  ordered_json store;
  if (!input.store.empty()) {
    ordered_json values = ordered_json::object();
    ordered_json entries = ordered_json::object();
    // The entries of all axes go into one flat object, as they share one suite, while `values`
    // keeps the name chosen on each axis.
    for (const auto& [axis, value] : input.store) {
      values[axis] = value.name;
      for (const auto& [key, stored] : value.entries) entries[key] = storedJson(stored);
    }
    store = {
        {"values", values}, {"entries", entries}, {"containers", pathOrNull(input.containers)}};
  }
  ordered_json state;
  // Whoever sets `elapsed` must set `checkIn` too, as it is read here without a test.
  if (input.elapsed) {
    state = {{"elapsed", *input.elapsed},
             {"checkIn", *input.checkIn},
             {"file", pathOrNull(input.stateFile)}};
  }
  return {{"world", world}, {"store", store}, {"state", state}};
}

}  // namespace

std::string auditJson(const AuditResult& result) {
  ordered_json faults = ordered_json::array();
  for (const AuditFault& fault : result.faults) {
    // A braced list whose items are all pairs led by a string becomes an object; one item of
    // another shape would turn the whole list into an array.
    faults.push_back(
        {{"code", fault.code},
         {"severity", widgetkit::nameOf(fault.severity)},
         {"presentation", fault.presentation},
         {"element", fault.element},
         {"count", fault.count},
         {"message", fault.message},
         {"allowed", fault.allowed ? ordered_json(*fault.allowed) : ordered_json()},
         {"smallest", smallestJson(fault.smallest)},
         {"command", fault.command.empty() ? ordered_json() : ordered_json(fault.command)}});
  }
  ordered_json stale = ordered_json::array();
  for (const AllowedFault& allowed : result.stale) {
    stale.push_back({{"code", allowed.code},
                     {"presentation", allowed.presentation},
                     {"element", allowed.element},
                     {"reason", allowed.reason}});
  }
  // The seconds spent are left out and only the layout counts are written, so timing alone does
  // not change the document.
  const ordered_json document{
      {"schemaVersion", auditSchemaVersion},
      {"space", result.space},
      {"variants", result.variants},
      {"faults", faults},
      {"staleAllowed", stale},
      {"layouts",
       {{"sample", result.statistics.sampleLayouts},
        {"shrinking", result.statistics.shrinkLayouts}}},
  };
  // The `replace` handler writes the replacement character for bytes that are not valid UTF-8,
  // where the default would throw and lose the document. The `false` leaves characters outside
  // ASCII unescaped.
  return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace host
