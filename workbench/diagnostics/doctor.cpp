/*
 * Turns a list of findings into the two printed forms, a JSON document and plain lines closed by a
 * tally. Both keep the findings in the order given, and both take the severity's wording from
 * widgetkit::nameOf, so the two forms agree.
 */
#include "workbench/diagnostics/doctor.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "workbench/output/json_text.hpp"
#include "workbench/output/schema_version.hpp"

namespace host {

namespace {

using widgetkit::Finding;

// An absent text becomes null, so the key is still there and differs from an empty text.
nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string findingsJson(const std::vector<Finding>& findings) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& finding : findings) {
    list.push_back({{"severity", widgetkit::nameOf(finding.severity)},
                    {"subject", finding.subject},
                    {"code", finding.code},
                    {"message", finding.message},
                    {"stored", optionalText(finding.stored)},
                    {"shown", optionalText(finding.shown)}});
  }
  const nlohmann::ordered_json document = {{"schemaVersion", kSchemaVersion}, {"findings", list}};
  return printedJson(document);
}

std::string findingsText(const std::vector<Finding>& findings) {
  std::string text;
  // Indexed by the severity's numeric value, so the enumerators must run error, warning, note from
  // zero to match the tally below.
  std::size_t counts[3] = {0, 0, 0};
  for (const Finding& finding : findings) {
    const std::string severity = widgetkit::nameOf(finding.severity);
    // Pads the severity to eight columns so the subjects line up: "error" gets three spaces,
    // "warning" one. A name longer than eight would make the unsigned subtraction wrap.
    text += severity + std::string(8 - severity.size(), ' ') + finding.subject + ": " +
            finding.message + " [" + finding.code + "]\n";
    ++counts[static_cast<int>(finding.severity)];
  }
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  text += count(counts[0], "error", "errors") + ", " + count(counts[1], "warning", "warnings") +
          ", " + count(counts[2], "note", "notes") + "\n";
  return text;
}

}  // namespace host
