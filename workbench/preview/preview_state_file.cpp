/*
 * Reads the followed state file for the page and rewrites it when the page moves the check-in.
 * Both directions go through stateFileEditable: state reports its result to the page, and
 * editCheckIn tests it again before writing. A read turns the file into a record, the record into
 * presentations, and those into the start of a timer, which becomes the check-in shown. A failure
 * on the way is told in the answer's problem field.
 */
#include "workbench/preview/preview_state_file.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/keyed_record.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/state_record_input.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;
using preview_answers::json;
using preview_answers::jsonError;
using Refusal = PreviewSite::Refusal;

// Resolves links and ".." first, even for a file that does not exist yet, then compares whole path
// components. With the folder /data, /data/a/state.json is within; /database/x is not, as
// "database" differs from "data", and neither is /data itself. A path that cannot be resolved
// counts as outside.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const auto file = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const auto root = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const auto [rootEnd, fileEnd] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return rootEnd == root.end() && fileEnd != file.end();
}

}  // namespace

std::variant<std::string, PreviewSite::Refusal> readStateFile(const std::filesystem::path& file) {
  try {
    return readStateRecordFile(file);
  } catch (const RequestError& error) {
    return Refusal{422, std::string("the state file: ") + error.what()};
  }
}

// Also asks that the activity can make a record for a given instant, because editCheckIn calls
// stateRecordAt without a further test.
bool PreviewSite::stateFileEditable() const {
  return settings_.stateFile && activity_ != nullptr && activity_->stateRecordAt &&
         isWithin(*settings_.stateFile, settings_.world.containersRoot);
}

HttpResponse PreviewSite::state() {
  // The fields start as null or false and are filled as far as the reading gets, so the page finds
  // the same four in each answer.
  ordered_json answer = {
      {"file", nullptr}, {"editable", false}, {"checkIn", nullptr}, {"problem", nullptr}};
  if (!settings_.stateFile || activity_ == nullptr) return json(answer);
  answer["file"] = settings_.stateFile->string();
  answer["editable"] = stateFileEditable();
  auto read = readStateFile(*settings_.stateFile);
  if (const auto* refusal = std::get_if<Refusal>(&read)) {
    answer["problem"] = refusal->message;
    return json(answer);
  }
  const std::string record = std::get<std::string>(std::move(read));
  // The check-in the clock counts from: where the activity's timers start.
  std::optional<widgetkit::ActivityPresentations> presentations;
  try {
    presentations = presentationsFor(*activity_, record, settings_.world);
  } catch (const RequestError& error) {
    answer["problem"] = error.what();
    return json(answer);
  }
  try {
    answer["checkIn"] = timerStart(*presentations, settings_.world).iso8601String();
  } catch (const RequestError&) {
    // No timer to count from: the page keeps its own check-in.
  }
  return json(answer);
}

HttpResponse PreviewSite::editCheckIn(const HttpRequest& request) {
  if (!stateFileEditable()) {
    return jsonError(403, settings_.stateFile
                              ? "the state file is outside the containers root, so the preview "
                                "does not write it"
                              : "the preview was started without --state");
  }
  const auto body = preview_answers::changeBody(request);
  // The order matters: reading a missing key of a const JSON object is undefined, so contains must
  // come before the lookup.
  if (!body.is_object() || !body.contains("checkIn") || !body["checkIn"].is_string()) {
    return jsonError(400, "a check-in change is {\"checkIn\": \"ISO-8601\"}");
  }
  const std::string text = body["checkIn"].get<std::string>();
  const auto instant = foundation::Date::fromISO8601(text);
  if (!instant) return jsonError(400, "checkIn: \"" + text + "\" is not an ISO-8601 instant");
  // The new record is built from the instant alone and replaces the file's content; nothing of the
  // old record is merged in.
  writeFileAtomically(*settings_.stateFile, activity_->stateRecordAt(*instant));
  return json({{"ok", true}});
}

}  // namespace host
