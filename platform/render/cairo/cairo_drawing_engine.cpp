#include "platform/render/cairo/cairo_drawing_engine.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <pango/pango.h>
#include <png.h>

#include "platform/render/cairo/animated_png.hpp"
#include "platform/render/cairo/encode.hpp"
#include "platform/render/cairo/png_writer.hpp"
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

  Image rasterize(const DisplayList& list, foundation::Size pointSize, double scale) override {
    return render::rasterize(list, pointSize, scale, text::PangoTextMeasurer::shared());
  }

  std::string encodeImage(const Image& image) override { return writePng(image); }

  Image decodePng(std::string_view bytes, int mostWidth, int mostHeight) override {
    return readPng(bytes, mostWidth, mostHeight);
  }

  std::vector<std::pair<std::string, std::string>> libraryVersions() override {
    return {{"Pango", pango_version_string()}, {"HarfBuzz", hb_version_string()},
            {"FreeType", freeTypeVersion()},   {"fontconfig", fontconfigVersion()},
            {"Cairo", cairo_version_string()}, {"libpng", png_get_libpng_ver(nullptr)}};
  }

 private:
  // FreeType tells its running version only through a library instance.
  static std::string freeTypeVersion() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "unknown";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  }

  static std::string fontconfigVersion() {
    const int version = FcGetVersion();  // major * 10000 + minor * 100 + revision
    return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
           std::to_string(version % 100);
  }
};

}  // namespace

DrawingEngine& cairoDrawingEngine() {
  static CairoDrawingEngine engine;
  return engine;
}

}  // namespace render
