/*
 * Joins the shared Pango measurer and the Cairo painter into one engine; each is fetched when its
 * getter is called, so making the engine creates neither.
 */
#include "platform/render/cairo/cairo_drawing_engine.hpp"

#include "platform/render/cairo/encode.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {
namespace {

class CairoDrawingEngine final : public DrawingEngine {
 public:
  text::TextMeasurer& textMeasurer() override { return text::PangoTextMeasurer::shared(); }
  Painter& painter() override { return cairoPainter(); }
};

}  // namespace

DrawingEngine& cairoDrawingEngine() {
  static CairoDrawingEngine engine;
  return engine;
}

}  // namespace render
