// The engines of every program but the executable (tests, benchmarks, fuzzers), which link ICU,
// Pango, Cairo and cpp-httplib in. This file is compiled into each of those programs, so the
// definitions are there whatever order the linker meets the libraries in.

#include "platform/foundation/icu/icu_engine.hpp"
#include "platform/host/http/httplib_server.hpp"
#include "platform/host/modules/engines.hpp"
#include "platform/render/cairo/cairo_drawing_engine.hpp"

namespace host {

EngineSource engineSource() {
  return EngineSource::linked;
}

HttpServerEngine& httpServerEngine() {
  return httplibServerEngine();
}

}  // namespace host

namespace foundation {

InternationalizationEngine& internationalization() {
  return icuEngine();
}

}  // namespace foundation

namespace render {

DrawingEngine& drawingEngine() {
  return cairoDrawingEngine();
}

}  // namespace render
