// The engines of the executable, each loaded from its module the first time a run asks for it: a
// data request loads neither.

#include "platform/host/address_space.hpp"
#include "platform/host/modules/engines.hpp"
#include "platform/host/modules/module_loader.hpp"

namespace host {

EngineSource engineSource() {
  return EngineSource::loaded;
}

HttpServerEngine& httpServerEngine() {
  static HttpServerEngine& engine =
      *loadModuleEngine<HttpServerModuleEntry>(httpServerModule, httpServerEntry);
  return engine;
}

}  // namespace host

namespace foundation {

InternationalizationEngine& internationalization() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static InternationalizationEngine& engine =
      *host::loadModuleEngine<host::InternationalizationModuleEntry>(
          host::internationalizationModule, host::internationalizationEntry);
  return engine;
}

}  // namespace foundation

namespace render {

DrawingEngine& drawingEngine() {
  // Checked before the module loads: the font libraries cannot fail cleanly for want of it.
  static const bool roomToDraw =
      (host::requireAddressSpace(host::drawingAddressSpace, "draw"), true);
  (void)roomToDraw;
  static DrawingEngine& engine =
      *host::loadModuleEngine<host::DrawingModuleEntry>(host::drawingModule, host::drawingEntry);
  return engine;
}

}  // namespace render
