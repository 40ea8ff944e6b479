#include "platform/render/cairo/cairo_drawing_engine.hpp"

#include "platform/render/cairo/animated_png.hpp"
#include "platform/render/cairo/encode.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {
namespace {

class CairoDrawingEngine final : public DrawingEngine {
 public:
  text::TextMeasurer& textMeasurer() override { return text::PangoTextMeasurer::shared(); }

  std::string encodePng(const DisplayList& list, foundation::Size pointSize,
                        double scale) override {
    return render::encodePng(list, pointSize, scale);
  }

  std::string encodeSvg(const DisplayList& list, foundation::Size pointSize) override {
    return render::encodeSvg(list, pointSize);
  }

  std::string animatePngs(const std::vector<std::string>& framePngs, double frameSeconds) override {
    return animatedPng(framePngs, frameSeconds);
  }
};

}  // namespace

DrawingEngine& cairoDrawingEngine() {
  static CairoDrawingEngine engine;
  return engine;
}

}  // namespace render
