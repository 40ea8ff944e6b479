#pragma once

// What the executable and its modules agree on: each module exports one C entry that hands out its
// engine when asked for the interface version it was built with.

namespace host {

// Raise whenever an engine's virtual functions change, so that a module left from another build is
// refused rather than called through the wrong table.
inline constexpr int moduleInterfaceVersion = 1;

// The entry of a module: its engine, or nullptr when `interfaceVersion` is not its own.
using ModuleEntry = void* (*)(int interfaceVersion);

inline constexpr const char* internationalizationModule = "internationalization";
inline constexpr const char* internationalizationEntry = "toval_internationalization_engine";
inline constexpr const char* drawingModule = "drawing";
inline constexpr const char* drawingEntry = "toval_drawing_engine";

}  // namespace host
