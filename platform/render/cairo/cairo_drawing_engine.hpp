#pragma once

// The drawing engine over Pango and Cairo, linked into a program or carried by the executable's
// drawing module: text::PangoTextMeasurer::shared() and cairoPainter() (encode.hpp).

#include "platform/render/drawing_engine.hpp"

namespace render {

// Process-wide and thread-safe; nothing is loaded until one of its jobs is asked for.
DrawingEngine& cairoDrawingEngine();

}  // namespace render
