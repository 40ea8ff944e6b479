#include "workbench/audit/json_file.hpp"

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/errors.hpp"
#include "workbench/time/bounded_file.hpp"
#include "workbench/time/checked_json.hpp"

namespace host {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
  try {
    return checkedJson(boundedFileText(file, largestSuiteFile), maxAuditFileDepth);
  } catch (const InputError& error) {
    throw InputError(file.string() + ": " + error.what());
  }
}

void badJsonFile(const std::filesystem::path& file, const std::string& key,
                 const std::string& what) {
  // The key's path holds the file's own names: escaped and cut as the values are.
  throw InputError(file.string() + ": " + foundation::escapedText(key) + ": " + what);
}

}  // namespace host
