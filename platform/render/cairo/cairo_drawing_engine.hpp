#pragma once

// The drawing engine over Pango and Cairo: what render::drawingEngine() is in every program, linked
// in or carried by the executable's drawing module.

#include "platform/render/drawing_engine.hpp"

namespace render {

// Process-wide and thread-safe; the measurer is text::PangoTextMeasurer::shared().
DrawingEngine& cairoDrawingEngine();

}  // namespace render
