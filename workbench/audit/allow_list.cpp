/*
 * Turns a JSON file of accepted faults into AllowedFault values, refusing the file at the first
 * rule it breaks. Checks run from the outside in: the document, its one key, the list and its
 * length, then each entry's keys, texts, known names and uniqueness. Later steps use what earlier
 * ones tested, so they depend on badJsonFile not returning.
 */
#include "workbench/audit/allow_list.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/errors.hpp"
#include "workbench/audit/audit_findings.hpp"
#include "workbench/audit/json_file.hpp"

namespace host {
namespace {

using nlohmann::json;

// The order matters: readAllowList puts the text of kFields[f] in fields[f], so 0 is the code, 1
// the presentation, 2 the element and 3 the reason.
constexpr const char* kFields[] = {"code", "presentation", "element", "reason"};
constexpr std::size_t kMostFaults = 4096;

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

const std::vector<std::string>& auditCodes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> codes{
      "overflow",      "clipped",         "truncated",
      "wrapped",       "contrast",        "mixed-digits",
      "opposite-edge", "truncated-start", std::string(timerMisfitCode)};
  return codes;
}

std::vector<AllowedFault> readAllowList(const std::filesystem::path& file) {
  const json document = readJsonFile(file);
  if (!document.is_object()) throw InputError(file.string() + ": must be a JSON object");
  for (const auto& [key, value] : document.items()) {
    if (key != "faults") badJsonFile(file, key, "unknown key (expected faults)");
  }
  const auto faults = document.find("faults");
  if (faults == document.end() || !faults->is_array())
    badJsonFile(file, "faults", "must be a list of faults");
  // A list of exactly 4096 faults still passes; 4097 is refused before an entry is looked at.
  if (faults->size() > kMostFaults)
    badJsonFile(file, "faults", "lists more than " + std::to_string(kMostFaults) + " faults");
  const std::vector<std::string> presentations{"systemSmall", "systemMedium",    "lock-screen",
                                               "expanded",    "compact-leading", "compact-trailing",
                                               "minimal"};
  std::vector<AllowedFault> allowed;
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (std::size_t i = 0; i < faults->size(); ++i) {
    const json& item = (*faults)[i];
    const std::string where = "faults[" + std::to_string(i) + "]";
    if (!item.is_object()) badJsonFile(file, where, "must be an object");
    for (const auto& [key, value] : item.items()) {
      if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields))
        badJsonFile(file, where + "." + key,
                    "unknown key (expected code, presentation, element and reason)");
    }
    std::string fields[4];
    for (int f = 0; f < 4; ++f) {
      const auto value = item.find(kFields[f]);
      // The type is tested before the text is taken, since get on another type would throw the
      // JSON library's own error, without the file and key.
      if (value == item.end() || !value->is_string() || value->get<std::string>().empty())
        badJsonFile(file, where + "." + kFields[f], "must be a text that is not empty");
      fields[f] = value->get<std::string>();
    }
    if (std::find(auditCodes().begin(), auditCodes().end(), fields[0]) == auditCodes().end())
      badJsonFile(file, where + ".code",
                  "unknown code " + foundation::quotedText(fields[0]) + " (expected " +
                      joined(auditCodes()) + ")");
    if (std::find(presentations.begin(), presentations.end(), fields[1]) == presentations.end())
      badJsonFile(file, where + ".presentation",
                  "unknown presentation " + foundation::quotedText(fields[1]) + " (expected " +
                      joined(presentations) + ")");
    // The reason is left out of the key, so two entries that differ in nothing but their reason
    // count as the same fault.
    if (!seen.insert({fields[0], fields[1], fields[2]}).second)
      badJsonFile(file, where, "the fault is listed twice");
    allowed.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return allowed;
}

}  // namespace host
