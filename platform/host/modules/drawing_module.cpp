// The drawing module: the Pango text engine and the Cairo painter for the executable.

#include "platform/host/modules/module_error.hpp"
#include "platform/host/modules/module_interface.hpp"
#include "platform/render/cairo/cairo_drawing_engine.hpp"

namespace {

using host::guarded;
using host::ModuleError;

// The lambdas capture nothing, so they convert to the plain function pointers of DrawingTable; the
// initialisers must follow its field order. Each one fetches the engine inside guarded, so an
// exception from creating the engine is kept in `error` just like one from the call itself.
const host::DrawingTable table{
    .measure =
        [](const text::TextRequest& request, ModuleError& error) {
          return guarded(
              error, [&] { return render::cairoDrawingEngine().textMeasurer().measure(request); });
        },
    .encodePng =
        [](const render::DisplayList& list, foundation::Size pointSize, double scale,
           ModuleError& error) {
          return guarded(error, [&] {
            return render::cairoDrawingEngine().encodePng(list, pointSize, scale);
          });
        },
    .encodeSvg =
        [](const render::DisplayList& list, foundation::Size pointSize, ModuleError& error) {
          return guarded(error,
                         [&] { return render::cairoDrawingEngine().encodeSvg(list, pointSize); });
        },
    .animatePngs =
        [](const std::vector<std::string>& framePngs, double frameSeconds, ModuleError& error) {
          return guarded(error, [&] {
            return render::cairoDrawingEngine().animatePngs(framePngs, frameSeconds);
          });
        },
};

}  // namespace

// C linkage and default visibility let dlsym find this under the exact name in host::drawingEntry,
// so the two must change together. The table has static storage, so the pointer stays valid while
// the module is loaded.
extern "C" __attribute__((visibility("default"))) const void* toval_drawing_module(
    int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &table : nullptr;
}
