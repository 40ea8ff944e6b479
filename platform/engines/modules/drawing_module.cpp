// The drawing module: the Pango text engine and the Cairo painter for the executable.

#include "platform/engines/engines.hpp"
#include "platform/render/cairo/cairo_drawing_engine.hpp"

extern "C" __attribute__((visibility("default"))) render::DrawingEngine* toval_drawing_engine(
    int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &render::cairoDrawingEngine() : nullptr;
}
