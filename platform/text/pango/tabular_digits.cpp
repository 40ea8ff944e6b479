/*
 * Gives each digit of a proportional set a Pango shape as wide as the set's widest digit, with the
 * digit's own glyph centred in it. addCells finds the digits, takes their widths from metrics,
 * which keeps them in a cache behind a mutex, and attaches a Cell holding all that drawing needs.
 * At render time Pango hands that Cell to drawCell, so installRenderer must have run on the
 * context or the space stays blank. Sets whose digits are already equally wide get no shapes.
 */
#include "platform/text/pango/tabular_digits.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/unicode.hpp"

namespace text::detail {

namespace {

// The digit sets a widget shows: European, Arabic-Indic and Extended Arabic-Indic (Persian, Urdu).
constexpr char32_t digitZeros[] = {U'0', U'\u0660', U'\u06F0'};

// Returns the zero of the set `c` belongs to, or 0 for a character that is no digit; no set starts
// at U+0000, so the two cannot be confused. U+0663 gives U+0660, and their difference, 3, is the
// digit's value.
char32_t zeroOf(char32_t c) {
  for (const char32_t zero : digitZeros)
    if (c >= zero && c <= zero + 9) return zero;
  return 0;
}

std::string utf8(char32_t c) {
  std::string out;
  foundation::appendUtf8(out, c);
  return out;
}

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Used for measuring and for drawing, so the glyph drawn has the advance that was measured. Asking
// for "tnum" lets a face with tabular figures report equal widths, which makes metrics leave it
// alone.
LayoutPtr digitLayout(PangoContext* context, const std::string& digit,
                      const PangoFontDescription* font) {
  LayoutPtr layout(pango_layout_new(context));
  pango_layout_set_text(layout.get(), digit.data(), static_cast<int>(digit.size()));
  pango_layout_set_font_description(layout.get(), font);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum=1"));
  pango_layout_set_attributes(layout.get(), attributes);
  // The layout holds its own reference to the list; this drops the local one.
  pango_attr_list_unref(attributes);
  return layout;
}

// What a shaped digit needs to draw itself.
struct Cell {
  PangoContext* context;  // the measurer's, alive while its layouts are
  PangoFontDescription* font;
  std::string digit;
  double inset;     // points from the cell's left to the glyph's
  double baseline;  // points from the glyph layout's top to its baseline
};

// Pango copies attributes, and destroyCell frees the font of every copy, so each needs a
// description of its own. The context is borrowed and only its pointer is copied.
gpointer copyCell(gconstpointer data) {
  const auto* cell = static_cast<const Cell*>(data);
  return new Cell{cell->context, pango_font_description_copy(cell->font), cell->digit, cell->inset,
                  cell->baseline};
}

void destroyCell(gpointer data) {
  auto* cell = static_cast<Cell*>(data);
  pango_font_description_free(cell->font);
  delete cell;
}

// Pango puts the current point at the cell's baseline on its left.
void drawCell(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer) {
  const auto* cell = static_cast<const Cell*>(shape->data);
  if (!cell) return;
  LayoutPtr layout = digitLayout(cell->context, cell->digit, cell->font);
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // A layout is drawn from its top left and y grows downwards, so going up by the baseline puts
  // the digit on the baseline of the surrounding text.
  cairo_move_to(cr, x + cell->inset, y - cell->baseline);
  if (doPath)
    pango_cairo_layout_path(cr, layout.get());
  else
    pango_cairo_show_layout(cr, layout.get());
}

}  // namespace

TabularDigits::SetMetrics TabularDigits::metrics(PangoContext* context, char32_t zero,
                                                 const PangoFontDescription* font) {
  char* description = pango_font_description_to_string(font);
  // The zero is part of the key because two digit sets can have different widths in the same font.
  const std::string key = utf8(zero) + description;
  g_free(description);
  // Held while measuring too, so threads asking for the same new key measure it once; the others
  // wait and then find it.
  std::lock_guard lock(mutex_);
  if (auto found = cache_.find(key); found != cache_.end()) return found->second;
  SetMetrics m;
  int narrowest = 0;
  for (int d = 0; d < 10; ++d) {
    LayoutPtr layout = digitLayout(context, utf8(zero + static_cast<char32_t>(d)), font);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    m.advance[d] = logical.width;
    // The zero digit supplies the baseline and height for the whole set, and seeds `narrowest`,
    // which would otherwise stay at 0 and never equal the widest advance.
    if (d == 0) {
      m.baseline = pango_layout_get_baseline(layout.get());
      m.height = logical.height;
      narrowest = logical.width;
    }
    m.cell = std::max(m.cell, logical.width);
    narrowest = std::min(narrowest, logical.width);
  }
  if (narrowest == m.cell) m.cell = 0;  // already tabular: leave the digits to the face
  // Shrinking tries many sizes; a few hundred entries hold every size a render keeps using.
  if (cache_.size() >= 512) cache_.clear();
  cache_.emplace(key, m);
  return m;
}

void TabularDigits::addCells(PangoContext* context, PangoAttrList* attributes,
                             std::string_view text, const PangoFontDescription* font) {
  std::size_t index = 0;
  while (index < text.size()) {
    const std::size_t start = index;
    const foundation::Decoded step = foundation::decodeUtf8(text, index);
    index += step.length;
    const char32_t c = step.codePoint;
    const char32_t zero = zeroOf(c);
    // A set's zero is never 0, so this skips exactly the characters that are not digits.
    if (!zero) continue;
    const SetMetrics m = metrics(context, zero, font);
    if (!m.cell) continue;
    const int advance = m.advance[c - zero];
    // Pango measures the box from the baseline with y downwards, so its top lies at minus the
    // baseline.
    const PangoRectangle box{0, -m.baseline, m.cell, m.height};
    // Half the spare width goes to the left of the glyph. With a cell of 10240 units and an
    // advance of 5120, that is 5120 / 2 / 1024 = 2.5 points; dividing by 2.0 keeps the fraction.
    Cell cell{context, pango_font_description_copy(font), utf8(c),
              (m.cell - advance) / 2.0 / PANGO_SCALE, m.baseline / double(PANGO_SCALE)};
    // The attribute owns a heap copy that destroyCell releases, so the local description is still
    // ours to free below.
    PangoAttribute* shape =
        pango_attr_shape_new_with_data(&box, &box, copyCell(&cell), copyCell, destroyCell);
    pango_font_description_free(cell.font);
    // The range is in bytes and excludes its end: an Arabic-Indic digit at byte 4 covers 4 to 6.
    shape->start_index = static_cast<guint>(start);
    shape->end_index = static_cast<guint>(index);
    pango_attr_list_insert(attributes, shape);
  }
}

void TabularDigits::installRenderer(PangoContext* context) {
  pango_cairo_context_set_shape_renderer(context, drawCell, nullptr, nullptr);
}

bool TabularDigits::isCell(const PangoItem* item) {
  // Pango keeps shape attributes among an item's extra attributes, so finding one there is enough.
  for (GSList* a = item->analysis.extra_attrs; a; a = a->next)
    if (static_cast<PangoAttribute*>(a->data)->klass->type == PANGO_ATTR_SHAPE) return true;
  return false;
}

}  // namespace text::detail
