#pragma once

// What the host draws with: a text measurer with the standard faces, for layout, and a painter
// (painter.hpp), for output. Pango, Cairo and their libraries are large to load, so the executable
// carries them in a module of its own that is loaded the first time a run asks for either; other
// programs link them in. A method added to either job's interface is added where that job is done:
// this one hands out the two and never changes with them.

#include "platform/render/painter.hpp"
#include "platform/text/text_measurer.hpp"

namespace render {

class DrawingEngine {
 public:
  virtual ~DrawingEngine() = default;

  // The standard faces, loaded once for the process. Throws text::FontError while they are missing.
  virtual text::TextMeasurer& textMeasurer() = 0;
  virtual Painter& painter() = 0;
};

// Hands the process its engine, before any thread asks for it: the executable's entry gives the
// one it loads, a test's main the one it links. `engine` lives until the process exits.
void useDrawing(DrawingEngine& engine);

// The engine handed over; asking for it before any is handed over is a broken invariant. A loaded
// engine throws std::runtime_error naming its module when the module cannot be loaded.
DrawingEngine& drawingEngine();

}  // namespace render
