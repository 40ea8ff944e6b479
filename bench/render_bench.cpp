// Drawing a medium widget at 3x to PNG, beside writing a blank PNG of the same size with the same
// encoder, beside Cairo's own PNG writer on the same blank surface, and reading the PNG back.

#include <benchmark/benchmark.h>
#include <cairo/cairo.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/cairo/cairo_receiver.hpp"
#include "platform/render/cairo/encode.hpp"
#include "platform/render/cairo/png_writer.hpp"

namespace {

using foundation::Rect;
using foundation::RGBA;
using text::Direction;
using text::TextRequest;

// The widget's size in points. Multiplied by the scale it gives the 1014 by 474 pixels that the
// benchmarks below write, draw or read.
constexpr foundation::Size mediumWidget{338, 158};
constexpr double scale = 3;
// The cast cuts off any fraction. Nothing is lost with these values, but a size or scale with a
// fractional product would make these surfaces smaller than the scaled widget.
const int pixelWidth = static_cast<int>(mediumWidget.width * scale);
const int pixelHeight = static_cast<int>(mediumWidget.height * scale);

// About what the medium widget draws: background, rounded mask, a gradient badge, a rule and ten
// texts, right to left.
render::DisplayList widget() {
  text::PangoTextMeasurer& measurer = text::PangoTextMeasurer::shared();
  render::DisplayList list;
  const Rect bounds{{0, 0}, mediumWidget};
  // The clip stays in force for everything appended until the PopClip at the end, so background,
  // badge, rule and texts are all cut to the rounded corners.
  list.append(render::PushClipRoundedRect{bounds, 22});
  list.append(render::FillRect{bounds, render::SolidPaint{{1, 1, 1, 1}}});
  // The gradient runs between opposite corners of the ellipse's box: from (282, 16) to (282 + 40,
  // 16 + 40) = (322, 56).
  list.append(
      render::FillEllipse{{{282, 16}, {40, 40}},
                          render::LinearGradientPaint::evenlySpaced(
                              {{0.31, 0.27, 0.9, 1}, {0.49, 0.23, 0.93, 1}, {0.93, 0.28, 0.6, 1}},
                              {282, 16}, {322, 56})});
  // One third of a point wide, which is exactly one pixel at 3x.
  list.append(
      render::FillRect{{{168.8, 70}, {1.0 / 3, 72}}, render::SolidPaint{{0.24, 0.24, 0.26, 0.29}}});
  struct Line {
    std::string text;
    text::FontSpec font;
    double top;
    double trailingEdge;  // right-to-left: the leading edge is on the right
    RGBA color;
  };
  const RGBA primary{0, 0, 0, 1}, secondary{0.24, 0.24, 0.26, 0.6};
  const std::vector<Line> lines = {
      {"توفال", {17, 600, false, false, 22}, 24, 274, primary},
      {"أنت على رأس العمل", {12, 400, false, false, 16}, 48, 274, secondary},
      {"١٢", {34, 700, false, true, 41}, 74, 322, primary},
      {"يوم إجازة متبقٍ", {12, 400, false, false, 16}, 118, 322, secondary},
      {"٣", {34, 700, false, true, 41}, 74, 240, primary},
      {"إجازة مرضية", {12, 400, false, false, 16}, 118, 240, secondary},
      {"تسجيل الدخول ٨:٠٢ ص", {15, 400, false, true, 20}, 76, 152, primary},
      {"اكتمل دوام اليوم ✓", {12, 600, false, false, 16}, 100, 152, primary},
      {"آخر تحديث ٩:٣٠ ص", {11, 400, false, true, 13}, 124, 152, secondary},
      {"—", {12, 400, false, false, 16}, 124, 60, secondary},
  };
  for (const Line& line : lines) {
    const TextRequest request{.text = line.text,
                              .font = line.font,
                              .maxWidth = 140,
                              .lineLimit = 1,
                              .minimumScaleFactor = 0.8,
                              .direction = Direction::rightToLeft};
    const text::TextMeasurement m = measurer.measure(request);
    // Each text is placed by its right edge, so the origin is that edge minus the measured width:
    // a text 60 points wide with its edge at 274 starts at 214. That is why measuring has to come
    // before appending.
    list.append(render::DrawText{
        request, {{line.trailingEdge - m.size.width, line.top}, m.size}, line.color});
  }
  list.append(render::PopClip{});
  return list;
}

// Stream callback for Cairo's PNG writer: it drops the bytes and only adds up their number. The
// closure must point to a std::size_t, and because calls accumulate, the caller has to zero it
// before each image.
cairo_status_t discard(void* closure, const unsigned char*, unsigned int length) {
  *static_cast<std::size_t*>(closure) += length;
  return CAIRO_STATUS_SUCCESS;
}

void fullRender(benchmark::State& state) {
  // Built once before the loop, so measuring the ten texts for their placement is not part of the
  // time. The loop covers encodePng alone, from display list to PNG bytes.
  const render::DisplayList list = widget();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = render::encodePng(list, mediumWidget, scale);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(fullRender)->Unit(benchmark::kMicrosecond);

void blankWrite(benchmark::State& state) {
  // All zeros is transparent in every pixel, the same content as a fresh Cairo ARGB32 surface. The
  // cast comes before the product so that it is computed as std::size_t rather than int.
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pixelWidth) * pixelHeight, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The stride is in bytes: 1014 pixels of 4 bytes make 4056, with no padding between rows.
    const std::string png =
        render::writePng({pixels.data(), pixelWidth, pixelHeight, pixelWidth * 4});
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(blankWrite)->Unit(benchmark::kMicrosecond);

// A new image surface starts out transparent and is never drawn on, so Cairo's writer gets the
// same blank picture as blankWrite.
void blankWriteWithCairo(benchmark::State& state) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // discard adds to this total, so without the reset the counter would report the sum over all
    // iterations instead of one file's size.
    bytes = 0;
    cairo_surface_write_to_png_stream(surface, discard, &bytes);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  cairo_surface_destroy(surface);
}
BENCHMARK(blankWriteWithCairo)->Unit(benchmark::kMicrosecond);

// The drawing alone, and the drawing written by Cairo's writer: where the time of a full render
// goes.
void drawOnly(benchmark::State& state) {
  const render::DisplayList list = widget();
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    // The surface is reused, so the previous iteration's picture must be wiped first; otherwise
    // partly covered pixels, such as the rounded edge, would build up. The operator then goes back
    // to OVER, because CLEAR would make the drawing erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    {
      // The inner block ends the receiver's life before the context it draws on is destroyed.
      render::CairoReceiver receiver(cr, scale, text::PangoTextMeasurer::shared());
      render::play(list, receiver);
    }
    cairo_destroy(cr);
    // Finishes any pending drawing inside the timed loop, so that its cost is counted here.
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(drawOnly)->Unit(benchmark::kMicrosecond);

// Draws once before the loop and then times only the encoder on real content. Set against
// blankWrite, it shows what the picture's content costs the same writer.
void writeDrawn(benchmark::State& state) {
  const render::DisplayList list = widget();
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  cairo_t* cr = cairo_create(surface);
  {
    render::CairoReceiver receiver(cr, scale, text::PangoTextMeasurer::shared());
    render::play(list, receiver);
  }
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly; without it the memory may lack the
  // latest drawing.
  cairo_surface_flush(surface);
  // The pointer belongs to the surface, which is why the surface is destroyed only after the loop.
  const auto* pixels =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  // Cairo chooses the row length, so it is asked for rather than computed from the width.
  const int stride = cairo_image_surface_get_stride(surface);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = render::writePng({pixels, pixelWidth, pixelHeight, stride});
    benchmark::DoNotOptimize(png.data());
    bytes = png.size();
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  cairo_surface_destroy(surface);
}
BENCHMARK(writeDrawn)->Unit(benchmark::kMicrosecond);

// Reading the drawn widget's PNG back, as verify reads a reference, beside libpng's simplified
// reader on the same bytes.
std::string drawnPng() {
  // encodePng takes points, so the pixel size is divided back by the scale: 1014 / 3 = 338 and 474
  // / 3 = 158.
  return render::encodePng(widget(), {pixelWidth / scale, pixelHeight / scale}, scale);
}

void readDrawn(benchmark::State& state) {
  const std::string png = drawnPng();
  for (auto _ : state) {
    const render::Image image = render::readPng(png);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(readDrawn)->Unit(benchmark::kMicrosecond);

void readDrawnWithLibpng(benchmark::State& state) {
  const std::string png = drawnPng();
  // Kept outside the loop, so the buffer is allocated in the first iteration and reused by the
  // later ones.
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    // libpng's simplified reader expects a zeroed structure with the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    // The begin call fills in the format found in the file, so the wanted one is set after it. It
    // must also precede PNG_IMAGE_SIZE, which depends on it: 1014 x 474 x 4 = 1,922,544 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows. This call also releases what the begin call
    // allocated, so each iteration can start anew.
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(readDrawnWithLibpng)->Unit(benchmark::kMicrosecond);

void fullRenderWithCairoWriter(benchmark::State& state) {
  const render::DisplayList list = widget();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Unlike drawOnly, each iteration makes its own surface. Allocation is therefore part of the
    // time, and no clearing is needed.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(surface);
    {
      render::CairoReceiver receiver(cr, scale, text::PangoTextMeasurer::shared());
      render::play(list, receiver);
    }
    cairo_destroy(cr);
    bytes = 0;
    cairo_surface_write_to_png_stream(surface, discard, &bytes);
    cairo_surface_destroy(surface);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(fullRenderWithCairoWriter)->Unit(benchmark::kMicrosecond);

}  // namespace
