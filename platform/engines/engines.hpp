#pragma once

// Which engines a program gets. The platform asks for its engines through
// render::drawingEngine() (Pango text and Cairo drawing) and foundation::internationalization()
// (ICU), and the preview for host::httpServerEngine() (cpp-httplib); every program links exactly
// one of the two libraries that define them:
//
//   toval::linked_engines  ICU, Pango, Cairo and cpp-httplib linked into the program: tests,
//                          benchmarks, fuzzers.
//   toval::loaded_engines  each engine from its module, lib/toval-widgets/<module>.so beside the
//                          program's bin folder, loaded the first time a run asks for it: the
//                          executable, whose data requests then map none of those libraries.
//
// A module exports one C entry that returns its engine for the interface version it was built
// with. The program and its modules share one C++ runtime, so an engine is a plain C++ object and
// what it throws reaches the caller as from any other call.

#include "platform/engines/http_server.hpp"
#include "platform/foundation/internationalization_engine.hpp"
#include "platform/render/drawing_engine.hpp"

namespace host {

enum class EngineSource { linked, loaded };

// The source of this program's engines: the library it links.
EngineSource engineSource();

// Raise whenever an engine's interface or a type it passes changes, so that a module left from
// another build is refused rather than called with another layout.
inline constexpr int moduleInterfaceVersion = 6;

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
