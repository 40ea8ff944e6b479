#pragma once

// Monospaced digits for faces without tabular figures. Noto Sans Arabic UI's Arabic-Indic digits
// are proportional (5 to 10 points wide at 17 points, 6 to 11 bold) and it has no "tnum" feature,
// so each digit of such a set gets a Pango shape as wide as the set's widest digit, and its own
// glyph is drawn centred in it, the way tabular figures are designed. Internal to the Pango
// measurer.

#include <pango/pango.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;

namespace text::detail {

class TabularDigits {
 public:
  // Adds a shape attribute for every digit of `text` whose set is proportional in `font`.
  void addCells(PangoContext* context, PangoAttrList* attributes, std::string_view text,
                const PangoFontDescription* font);

  // Makes `context` draw the shaped digits; once per context.
  static void installRenderer(PangoContext* context);

  // Whether `item` is made of such shapes (its glyphs are empty on purpose).
  static bool isCell(const PangoItem* item);

 private:
  struct SetMetrics {
    int advance[10] = {};  // Pango units
    int cell = 0;          // the widest advance; 0 when all are alike
    int baseline = 0;
    int height = 0;
  };
  SetMetrics metrics(PangoContext* context, char32_t zero, const PangoFontDescription* font);

  std::mutex mutex_;
  std::map<std::string, SetMetrics> cache_;  // by digit set and font (and so size)
};

}  // namespace text::detail
