// A surface drawn for the controls: its picture, or its laid-out tree for the inspector.

#include <algorithm>

#include "platform/foundation/keyed_record.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/surface.hpp"
#include "workbench/diagnostics/presentation_json.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/preview/preview_controls.hpp"
#include "workbench/preview/preview_site.hpp"

namespace host {

using preview_answers::jsonError;
using preview_answers::text;

// Runs the same checks and the same drawing whether or not it is inspecting. The flag picks the
// form of the answer: a tree as JSON with JSON refusals, or a PNG with plain-text refusals.
HttpResponse PreviewSite::draw(const HttpRequest& request, bool inspecting) {
  const auto refuse = [&](int status, const std::string& message) {
    return inspecting ? jsonError(status, message) : text(status, message);
  };
  const std::string surface = request.parameter("surface").value_or("");
  if (std::find(std::begin(kSurfaces), std::end(kSurfaces), surface) == std::end(kSurfaces)) {
    return refuse(400, "surface: unknown surface \"" + surface + "\"");
  }
  // Small and medium come from the home widget and the other five surfaces from the activity, so
  // asked is told which it is and reads a state record for the activity.
  const bool widget = surface == "small" || surface == "medium";
  if (widget && home_ == nullptr) return refuse(404, "the extension offers no home widget");
  auto parsed = asked(request, !widget);
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return refuse(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);

  Surface drawn;
  // The table goes into the world before anything is drawn from it, keyed by the locale this
  // request's world resolves to.
  a.world.stringTable = stringTable(a.world.effectiveLocale().identifier());
  try {
    if (widget) {
      const ui::WidgetFamily family =
          surface == "small" ? ui::WidgetFamily::systemSmall : ui::WidgetFamily::systemMedium;
      drawn = drawWidget(entryFor(*home_, EntryKind::timeline, family, a.world), family, a.world);
    } else {
      drawn = drawActivity(presentationsFor(*activity_, a.record, a.world),
                           *activityPresentationNamed(surface), a.world);
    }
  } catch (const RequestError& error) {
    // A RequestError means the request's own data cannot be drawn, hence 422. Other exceptions
    // pass through to answer, which makes them a 500.
    return refuse(422, error.what());
  }
  if (inspecting) return {.contentType = "application/json", .body = inspectionJson(drawn)};
  return {.contentType = "image/png", .body = encode(drawn, ImageFormat::png)};
}

}  // namespace host
