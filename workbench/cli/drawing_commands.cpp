/*
 * Draws one widget entry or one Live Activity presentation, then either writes it as an image or
 * prints its inspection as JSON. Each command reads its options first, then hands them to a helper
 * that builds the content, checks the address space and draws. An image and an inspection share
 * that helper, so they differ only in what is done with the finished surface.
 */
#include "workbench/cli/drawing_commands.hpp"

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/surface.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/diagnostics/accessibility_overlay.hpp"
#include "workbench/diagnostics/presentation_json.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

// A name that matches no entry kind is refused with the accepted names listed; there is no
// fallback kind.
EntryKind entryOption(const Request& request) {
  const std::string& name = request.text("--entry");
  if (const auto kind = entryKindNamed(name)) return *kind;
  throw UsageError("--entry: unknown entry " + foundation::quotedText(name) + " (expected " +
                   std::string(entryKindNames) + ")");
}

ImageFormat imageOption(const Request& request) {
  return fromOption("--out", [&] { return imageFormatOf(request.text("--out")); });
}

// Checked before the first draw, once what comes before it (the time formatter a Live
// Activity's presentations load) is loaded: the font libraries cannot fail cleanly for want of it.
void requireRoomToDraw() {
  requireAddressSpace(drawingAddressSpace, "draw");
}

// The surface, or its accessibility overlay when --overlay asks for one, written to --out.
void writeImage(const Request& request, const Surface& surface, ImageFormat format) {
  // Any other --overlay value leaves the surface as drawn; none is refused here.
  const Surface shown = request.text("--overlay") == "accessibility"
                            ? accessibilityOverlay(surface, request.world)
                            : surface;
  // The encoding finishes before the write is called, so an image that fails to encode never
  // reaches --out.
  writeFileAtomically(request.text("--out"), encode(shown, format));
}

Surface widgetDrawn(const Request& request, ui::WidgetFamily family, EntryKind kind) {
  const auto entry = entryFor(homeWidget(request), kind, family, request.world);
  requireRoomToDraw();
  return drawWidget(entry, family, request.world);
}

Surface activityDrawn(const Request& request, ActivityPresentation presentation) {
  const auto& activity = activityWidget(request);
  // The presentations are built together from one state record; the argument only picks which is
  // drawn.
  const auto presentations =
      presentationsFor(activity, stateRecordOption(request, activity), request.world);
  requireRoomToDraw();
  return drawActivity(presentations, presentation, request.world);
}

}  // namespace

int runRender(const Request& request) {
  const ui::WidgetFamily family = familyOption(request);
  const EntryKind kind = entryOption(request);
  // Settled before the call below, so a bad --out fails without an entry being requested or drawn.
  const ImageFormat format = imageOption(request);
  writeImage(request, widgetDrawn(request, family, kind), format);
  return exitSuccess;
}

int runActivity(const Request& request) {
  const ActivityPresentation presentation = presentationOption(request);
  const ImageFormat format = imageOption(request);
  writeImage(request, activityDrawn(request, presentation), format);
  return exitSuccess;
}

int runInspectWidget(const Request& request) {
  const ui::WidgetFamily family = familyOption(request);
  const EntryKind kind = entryOption(request);
  // Drawing completes before the insertion, so a failed draw prints no partial JSON.
  request.out << inspectionJson(widgetDrawn(request, family, kind));
  return exitSuccess;
}

int runInspectActivity(const Request& request) {
  const ActivityPresentation presentation = presentationOption(request);
  request.out << inspectionJson(activityDrawn(request, presentation));
  return exitSuccess;
}

}  // namespace host
