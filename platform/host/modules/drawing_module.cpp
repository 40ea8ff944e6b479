// The drawing module: the Pango text engine and the Cairo painter for the executable.

#include "platform/host/modules/module_interface.hpp"
#include "platform/render/cairo/cairo_drawing_engine.hpp"

extern "C" __attribute__((visibility("default"))) void* toval_drawing_engine(int interfaceVersion) {
  if (interfaceVersion != host::moduleInterfaceVersion) return nullptr;
  return &render::cairoDrawingEngine();
}
