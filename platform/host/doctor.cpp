/*
 * Gathers findings from the widgets' own diagnostics and prints them as JSON or text. runDoctor
 * first asks the static widgets about their stored inputs, then, if a state file was named, hands
 * its record to a Live Activity's diagnostics. Both sources add to one list, which decides the
 * output and, under --strict, the exit code.
 */
#include "platform/host/doctor.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/clock.hpp"
#include "platform/host/command_line.hpp"
#include "platform/host/errors.hpp"

namespace host {

namespace {

using widgetkit::Finding;

// An absent text becomes an explicit null, so every finding in the JSON has the same six keys.
nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// CLI11 keeps references to the fields of `options` and fills them while parsing, so the object
// must outlive the parse and be read only after it.
CLI::App* defineDoctor(CLI::App& app, DoctorOptions& options) {
  CLI::App* command = app.add_subcommand(
      "doctor", "What the widgets will make of the shared store and of a state record");
  command
      ->add_option("--state", options.stateFile,
                   "A Live Activity state record (JSON) file, or - for standard input")
      ->check([](const std::string& value) {
        // A check accepts by returning an empty string and refuses with any other. An empty value
        // is refused because runDoctor takes an empty stateFile to mean that --state was not
        // given.
        return value.empty() ? std::string("an empty value") : std::string();
      });
  command->add_flag("--strict", options.strict, "Exit 1 when any finding is a warning or an error");
  command->add_flag("--json", options.json, "Print the findings as JSON");
  return command;
}

int runDoctor(
    const DoctorOptions& options, const std::vector<widgetkit::WidgetDescription>& widgets,
    const std::function<std::string(const widgetkit::ActivityWidgetDescription&)>& readState,
    std::ostream& out) {
  std::vector<Finding> findings;
  for (const auto& widget : widgets) {
    if (const auto* configured = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) {
      if (!configured->diagnostics) continue;
      std::vector<Finding> found = configured->diagnostics();
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  if (!options.stateFile.empty()) {
    const widgetkit::ActivityWidgetDescription* activity = nullptr;
    for (const auto& widget : widgets) {
      const auto* candidate = std::get_if<widgetkit::ActivityWidgetDescription>(&widget);
      if (candidate != nullptr && candidate->stateDiagnostics) activity = candidate;
    }
    // Also reached when the bundle has a Live Activity but that one offers no stateDiagnostics.
    if (activity == nullptr) throw RequestError("--state: the extension has no Live Activity");
    const std::string record = readState(*activity);
    std::vector<Finding> found = activity->stateDiagnostics(record, foundation::Clock::now());
    findings.insert(findings.end(), found.begin(), found.end());
  }

  // Output starts only after both sources have been read, so an exception from either leaves `out`
  // untouched.
  out << (options.json ? findingsJson(findings) : findingsText(findings));
  const bool serious = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity != Finding::Severity::info;
  });
  return options.strict && serious ? exitRequestFailed : exitSuccess;
}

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
  const nlohmann::ordered_json document = {{"findings", list}};
  // Stored text may hold invalid UTF-8, on which dump throws by default; the replace handler
  // writes U+FFFD instead.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string findingsText(const std::vector<Finding>& findings) {
  std::string text;
  std::size_t counts[3] = {0, 0, 0};
  for (const Finding& finding : findings) {
    const std::string severity = widgetkit::nameOf(finding.severity);
    // The subtraction is unsigned, so a severity name must not be longer than eight characters.
    text += severity + std::string(8 - severity.size(), ' ') + finding.subject + ": " +
            finding.message + " [" + finding.code + "]\n";
    // The severity's numeric value is the index, so the enum must keep error, warning and info at
    // 0, 1 and 2 to match the labels below.
    ++counts[static_cast<int>(finding.severity)];
  }
  // Only exactly 1 takes the singular: counts of 0, 1 and 2 read "0 errors, 1 warning, 2 notes".
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  text += count(counts[0], "error", "errors") + ", " + count(counts[1], "warning", "warnings") +
          ", " + count(counts[2], "note", "notes") + "\n";
  return text;
}

}  // namespace host
