// The engines of the executable, each loaded from its module the first time a run asks for it: a
// data request never loads either, and a home-screen render never loads ICU.

#include "platform/foundation/internationalization_engine.hpp"
#include "platform/host/modules/module_interface.hpp"
#include "platform/host/modules/module_loader.hpp"
#include "platform/render/drawing_engine.hpp"

namespace foundation {

InternationalizationEngine& internationalization() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static InternationalizationEngine* const engine = static_cast<InternationalizationEngine*>(
      host::loadModuleEngine(host::internationalizationModule, host::internationalizationEntry));
  return *engine;
}

}  // namespace foundation

namespace render {

DrawingEngine& drawingEngine() {
  static DrawingEngine* const engine =
      static_cast<DrawingEngine*>(host::loadModuleEngine(host::drawingModule, host::drawingEntry));
  return *engine;
}

}  // namespace render
