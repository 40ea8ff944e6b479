/*
 * Turns a display list into PNG bytes, raw RGBA pixels or SVG text by playing it through a
 * CairoReceiver onto a Cairo surface. The PNG path draws on a surface Cairo owns and encodes it
 * before the surface dies; the raster path draws straight into the caller's image and then
 * converts it where it lies. The SVG path collects Cairo's stream in a string and adds text
 * elements before the closing tag. CairoPainter puts these functions behind the Painter interface,
 * using the shared measurer. Each path must end its context, then flush or finish the surface,
 * before its output is read.
 */
#include "platform/render/cairo/encode.hpp"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <pango/pango.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/render/cairo/animated_png.hpp"
#include "platform/render/cairo/cairo_receiver.hpp"
#include "platform/render/cairo/png_writer.hpp"
#include "platform/render/cairo/svg_text.hpp"
#include "platform/render/pixel_size.hpp"

namespace render {

namespace {

// Ownership by unique_ptr releases the surface when a later status check or the drawing throws.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Cairo reports errors through a status kept on the object, not by return value, so one check
// after a run of calls catches the first failure among them.
void checkStatus(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("render: ") + what + ": " +
                             cairo_status_to_string(status));
}

void draw(cairo_t* cr, const DisplayList& list, double scale, text::PangoTextMeasurer& measurer) {
  {
    // The inner scope ends the receiver before the status is read, so an error raised while its
    // destructor restores the context is reported too.
    CairoReceiver receiver(cr, scale, measurer);
    play(list, receiver);
  }
  checkStatus(cairo_status(cr), "drawing failed");
}

// Cairo may hand over the document in several pieces; each is appended to the string behind
// `closure`, which must outlive the surface.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale) {
  return encodePng(list, pointSize, scale, text::PangoTextMeasurer::shared());
}

namespace {

// Draws the list into `pixels` (width × height ARGB32 words, rows packed, cleared).
void drawInto(unsigned char* pixels, int width, int height, const DisplayList& list, double scale,
              text::PangoTextMeasurer& measurer) {
  // ARGB32 rows need only a multiple of 4 bytes.
  SurfacePtr surface(
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, width * 4));
  // Cairo returns a surface in an error state, not null, when creation fails, so the status is
  // what has to be tested.
  checkStatus(cairo_surface_status(surface.get()), "cannot make the image");
  {
    ContextPtr cr(cairo_create(surface.get()));
    draw(cr.get(), list, scale, measurer);
  }
  // Pending drawing must reach the memory before the caller reads the bytes directly.
  cairo_surface_flush(surface.get());
}

// Calls `use` with the drawn pixels, which live as long as the call. Cairo's own surface: its
// memory comes cleared from the allocator, and a thread drawing one image after another gets the
// last one's back (keeping a canvas per thread saved nothing measurable in the gallery, and held
// memory on every thread of the preview's server).
template <class Use>
auto withPixels(const DisplayList& list, foundation::Size pointSize, double scale,
                text::PangoTextMeasurer& measurer, Use&& use) {
  // At scale 3 a side of 338 points becomes 1014 pixels.
  const auto [width, height] = pixelSize(pointSize, scale);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  checkStatus(cairo_surface_status(surface.get()), "cannot make the image");
  {
    ContextPtr cr(cairo_create(surface.get()));
    draw(cr.get(), list, scale, measurer);
  }
  cairo_surface_flush(surface.get());
  // The stride is passed along because Cairo picks it and it may exceed width * 4. The result of
  // `use` must own its data: the surface and its pixels are freed on return.
  return use(PremultipliedPixels{
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get())), width,
      height, cairo_image_surface_get_stride(surface.get())});
}

}  // namespace

std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale,
                      text::PangoTextMeasurer& measurer) {
  return withPixels(list, pointSize, scale, measurer,
                    [](const PremultipliedPixels& pixels) { return writePng(pixels); });
}

namespace {

// Cairo draws straight into the image's rows, premultiplied; they are made straight RGBA where
// they are: one image's memory, not two.
void drawPremultiplied(const DisplayList& list, foundation::Size pointSize, double scale,
                       text::PangoTextMeasurer& measurer, Image& image) {
  const PixelSize size = pixelSize(pointSize, scale);
  image.width = size.width;
  image.height = size.height;
  // The assign also wipes what a reused image held, since drawing blends over existing pixels. The
  // cast makes the product std::size_t: 32767 * 32767 * 4 is more than an int holds.
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  // From here until unpremultiplyInPlace, `rgba` holds Cairo's native-endian premultiplied words,
  // not RGBA bytes.
  drawInto(image.rgba.data(), image.width, image.height, list, scale, measurer);
}

}  // namespace

void rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
               text::PangoTextMeasurer& measurer, Image& image) {
  drawPremultiplied(list, pointSize, scale, measurer, image);
  unpremultiplyInPlace(image);
}

// The comparison straightens a row at a time into its own buffer, so a match skips converting the
// image. After true, `image` is therefore still premultiplied; only after false does it hold
// straight RGBA.
bool drawsExactly(const DisplayList& list, foundation::Size pointSize, double scale,
                  text::PangoTextMeasurer& measurer, const Image& expected, Image& image) {
  drawPremultiplied(list, pointSize, scale, measurer, image);
  if (expected.width == image.width && expected.height == image.height &&
      straightensTo(image, expected))
    return true;
  unpremultiplyInPlace(image);
  return false;
}

Image rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
                text::PangoTextMeasurer& measurer) {
  Image image;
  rasterize(list, pointSize, scale, measurer, image);
  return image;
}

std::string encodeSvg(const DisplayList& list, foundation::Size pointSize) {
  return encodeSvg(list, pointSize, text::PangoTextMeasurer::shared());
}

std::string encodeSvg(const DisplayList& list, foundation::Size pointSize,
                      text::PangoTextMeasurer& measurer) {
  pixelSize(pointSize, 1);  // throws for a size with no pixel
  // Declared before the surface so that it is destroyed after it: if drawing throws, destroying
  // the surface can still write to this string.
  std::string svg;
  SurfacePtr surface(
      cairo_svg_surface_create_for_stream(appendToString, &svg, pointSize.width, pointSize.height));
  checkStatus(cairo_surface_status(surface.get()), "cannot make the SVG");
  // The version has to be set before anything is drawn.
  cairo_svg_surface_restrict_to_version(surface.get(), CAIRO_SVG_VERSION_1_1);
  // A point of the phone is a CSS pixel. Cairo's default unit, pt, is 4/3 of one: a browser drew
  // the 338-point medium widget 450 pixels wide.
  cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  {
    ContextPtr cr(cairo_create(surface.get()));
    draw(cr.get(), list, 1, measurer);
  }
  // Finishing makes Cairo write out the rest of the document, closing tag included; before this
  // `svg` is incomplete. Write errors show up in the status only now.
  cairo_surface_finish(surface.get());
  checkStatus(cairo_surface_status(surface.get()), "cannot write the SVG");

  std::string family;
  // Joins the names into one font list: two families A and B give "A, B".
  for (const auto& name : measurer.faces().families) family += (family.empty() ? "" : ", ") + name;
  std::string texts;
  for (const Operation& op : list.operations()) {
    if (const auto* drawText = std::get_if<DrawText>(&op))
      texts += svgTextElement(*drawText, measurer.shownLines(drawText->request, drawText->frame),
                              family);
  }
  // Searching from the end finds the root's closing tag, so the texts land inside the document,
  // after the drawing.
  const std::size_t close = svg.rfind("</svg>");
  if (close == std::string::npos) throw std::runtime_error("render: Cairo wrote no </svg>");
  svg.insert(close, texts);
  return svg;
}

namespace {

// FreeType tells its running version only through a library instance.
std::string freeTypeVersion() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "unknown";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string fontconfigVersion() {
  // For example, 21402 gives 2, then 214 % 100 = 14, then 2: "2.14.2".
  const int version = FcGetVersion();  // major * 10000 + minor * 100 + revision
  return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
         std::to_string(version % 100);
}

// Holds no state of its own. The render:: prefix is needed where a member shares a free function's
// name: unqualified, encodePng would find the member and call itself without end.
class CairoPainter final : public Painter {
 public:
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

  void rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
                 Image& image) override {
    render::rasterize(list, pointSize, scale, text::PangoTextMeasurer::shared(), image);
  }

  bool drawsExactly(const DisplayList& list, foundation::Size pointSize, double scale,
                    const Image& expected, Image& image) override {
    return render::drawsExactly(list, pointSize, scale, text::PangoTextMeasurer::shared(), expected,
                                image);
  }

  std::string encodeImage(const Image& image) override { return writePng(image); }

  void decodePng(std::string_view bytes, int mostWidth, int mostHeight, Image& image) override {
    readPng(bytes, mostWidth, mostHeight, image);
  }

  std::vector<std::pair<std::string, std::string>> libraryVersions() override {
    // These calls ask the libraries loaded at run time, which can differ from the headers compiled
    // against.
    return {{"Pango", pango_version_string()}, {"HarfBuzz", hb_version_string()},
            {"FreeType", freeTypeVersion()},   {"fontconfig", fontconfigVersion()},
            {"Cairo", cairo_version_string()}, {"libpng", png_get_libpng_ver(nullptr)}};
  }
};

}  // namespace

Painter& cairoPainter() {
  // Built on the first call; the language makes that initialization safe when several threads
  // arrive at once.
  static CairoPainter painter;
  return painter;
}

}  // namespace render
