#pragma once

// Text measured and drawn by Pango (HarfBuzz shaping, FriBiDi reordering, fontconfig fallback).
//
// Rules: lines wrap at `maxWidth` between words, inside a word only when it does not fit alone; a
// line limit truncates the tail with "…"; a minimum scale factor first shrinks the font (down to
// size * factor) until the text fits its line limit in `maxWidth`, and only then truncates; a line
// height fixes every line at lineHeight * scale; lines align within their widest line by the
// request's alignment, leading being the right edge under right to left.
//
// Thread-safe: Pango objects are not, so each call borrows a font map and context that no other
// thread uses meanwhile (a pool grows to the number of threads measuring at once); the cache has
// its own lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/text/font_faces.hpp"
#include "platform/text/text_measurer.hpp"

typedef struct _cairo cairo_t;

namespace text {

// One line as drawn: its text (the part of the shown text it holds) and where it lies.
struct ShownLine {
  std::string text;
  foundation::Rect frame;  // the line's logical box
  double baseline = 0;     // y of its baseline
  double fontSize = 0;     // points, after scaling
  friend bool operator==(const ShownLine&, const ShownLine&) = default;
};

class PangoTextMeasurer final : public TextMeasurer {
 public:
  // Throws FontError naming the first file that is missing or not a font.
  explicit PangoTextMeasurer(FontFaces faces = FontFaces::standard(),
                             std::size_t cacheCapacity = 4096);
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  // Throws std::invalid_argument for a font size that is not a positive number or a NaN width.
  TextMeasurement measure(const TextRequest& request) override;

  // Draws the text as measured, placed in `frame` by the request's alignment and centred
  // vertically (layout normally gives the measured size), in user space of `cr`.
  void drawText(cairo_t* cr, const TextRequest& request, foundation::Rect frame,
                foundation::RGBA color);

  // The lines drawText draws in `frame`; their texts concatenate to the shown text.
  std::vector<ShownLine> shownLines(const TextRequest& request, foundation::Rect frame);

  // Characters that no loaded face has a glyph for (drawn as boxes), in order of first use.
  std::vector<char32_t> missingGlyphs(const TextRequest& request);

  const FontFaces& faces() const;

  // How many requests were really measured rather than found in the cache.
  std::uint64_t measurementCount() const;

  // The standard faces, loaded once for the process; throws FontError while they are missing.
  static PangoTextMeasurer& shared();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace text
