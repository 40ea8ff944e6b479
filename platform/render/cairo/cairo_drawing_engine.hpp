#pragma once

// The drawing engine over Pango and Cairo. Programs that link this library get it as
// render::drawingEngine(); the executable's drawing module hands it out instead.

#include "platform/render/drawing_engine.hpp"

namespace render {

// Process-wide and thread-safe; the measurer is text::PangoTextMeasurer::shared().
DrawingEngine& cairoDrawingEngine();

}  // namespace render
