#pragma once

// Painting and encoding: a display list drawn as PNG or SVG bytes or as pixels, and PNG files read,
// written and assembled into an animated PNG. The Cairo painter is the one implementation; the
// host asks for it through drawing_engine.hpp.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"
#include "platform/render/image.hpp"

namespace render {

class Painter {
 public:
  virtual ~Painter() = default;

  // round(points * scale) pixels on each side. Throws std::invalid_argument for a size or scale
  // that gives no pixel (or more than 32767 on a side), std::runtime_error when drawing fails.
  virtual std::string encodePng(const DisplayList& list, foundation::Size pointSize,
                                double scale) = 0;
  // The same drawing in points, its texts also as invisible, selectable <text>.
  virtual std::string encodeSvg(const DisplayList& list, foundation::Size pointSize) = 0;
  // PNG files of encodePng as the frames of one animated PNG (see animated_png.hpp); throws
  // std::invalid_argument for frames it cannot take.
  virtual std::string animatePngs(const std::vector<std::string>& framePngs,
                                  double frameSeconds) = 0;

  // The pixels encodePng writes, before encoding, so that drawings compare without a PNG: into
  // `image`, reusing the memory it holds, so that a run drawing one image after another touches no
  // new memory for them.
  virtual void rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
                         Image& image) = 0;
  // Draws into `image` and says whether the drawing is `expected`'s pixels byte for byte. When it
  // is not, `image` holds it as rasterize gives it; when it is, `image` holds nothing to read
  // (`expected` is the drawing). The drawing is read once, where rasterizing, then comparing,
  // read it three times.
  virtual bool drawsExactly(const DisplayList& list, foundation::Size pointSize, double scale,
                            const Image& expected, Image& image) = 0;
  // The PNG of those pixels: encodeImage(rasterize(...)) is encodePng(...) byte for byte.
  virtual std::string encodeImage(const Image& image) = 0;
  // A PNG's pixels into `image`, reusing its memory; what it held is lost, also when it throws.
  // Throws std::invalid_argument saying what is wrong for bytes that are not a whole PNG, and,
  // before taking any memory for its pixels, for one wider or taller than the most given.
  virtual void decodePng(std::string_view bytes, int mostWidth, int mostHeight, Image& image) = 0;

  // The libraries text is shaped and drawn with, by name and running version, in a fixed order:
  // Pango, HarfBuzz, FreeType, fontconfig, Cairo, libpng.
  virtual std::vector<std::pair<std::string, std::string>> libraryVersions() = 0;
};

}  // namespace render
