// The engines of every program but the executable (tests, benchmarks, fuzzers), which link ICU,
// Pango, Cairo and cpp-httplib in. This file is compiled into each of those programs, so the
// definitions are there whatever order the linker meets the libraries in.

#include "platform/engines/engines.hpp"
#include "platform/engines/httplib_server.hpp"
#include "platform/foundation/icu/icu_engine.hpp"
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
