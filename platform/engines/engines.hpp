#pragma once

// Where a program's engines come from. The platform is handed its engines from the program's
// entry, never reaches up for them: foundation::useInternationalization (ICU),
// render::useDrawing (Pango text and Cairo drawing) and, for the preview, host::useHttpServer
// (cpp-httplib). Two kinds of program hand them over:
//
//   linked  tests, benchmarks, fuzzers link the engines they use and hand those over in their
//           main (tests/support/engines_main.cpp).
//   loaded  the executable hands over useLoadedEngines() (loaded_engines.hpp): each engine from
//           its module, lib/toval-widgets/<module>.so beside the program's bin folder, loaded the
//           first time a run asks for it, so that its data requests map none of those libraries.
//
// A module exports one C entry that returns its engine for the interface version it was built
// with. The program and its modules share one C++ runtime, so an engine is a plain C++ object and
// what it throws reaches the caller as from any other call.

namespace foundation {
class InternationalizationEngine;
}
namespace render {
class DrawingEngine;
}

namespace host {

class HttpServerEngine;

// Raise whenever an engine's interface or a type it passes changes, so that a module left from
// another build is refused rather than called with another layout.
inline constexpr int moduleInterfaceVersion = 7;

// A module's entry: its engine, or nullptr when `interfaceVersion` is not its own.
using DrawingModuleEntry = render::DrawingEngine* (*)(int interfaceVersion);
using InternationalizationModuleEntry =
    foundation::InternationalizationEngine* (*)(int interfaceVersion);
using HttpServerModuleEntry = HttpServerEngine* (*)(int interfaceVersion);

inline constexpr const char* drawingModule = "drawing";
inline constexpr const char* drawingEntry = "toval_drawing_engine";
inline constexpr const char* internationalizationModule = "internationalization";
inline constexpr const char* internationalizationEntry = "toval_internationalization_engine";
inline constexpr const char* httpServerModule = "http-server";
inline constexpr const char* httpServerEntry = "toval_http_server_engine";

}  // namespace host
