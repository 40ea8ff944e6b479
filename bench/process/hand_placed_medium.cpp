// The medium widget of the at-work scenario drawn the way a Pango/Cairo program would draw it by
// hand: the system's fontconfig set-up, each text at the frame our layout gives it, Cairo's own
// PNG writer. No views, no layout, no store: what `render --family medium` is measured against
// as a whole process.
//
// Usage: hand_placed_medium OUT.png

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kScale = 3;

struct Placed {
  const char* text;
  double x, y, width;
  double size;
  PangoWeight weight;
  double r, g, b, a;
};

void drawText(cairo_t* cr, PangoLayout* layout, const Placed& t) {
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans Arabic UI, Noto Sans");
  pango_font_description_set_absolute_size(font, t.size * PANGO_SCALE);
  pango_font_description_set_weight(font, t.weight);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, t.text, -1);
  pango_layout_set_width(layout, static_cast<int>(std::ceil(t.width) * PANGO_SCALE));
  pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  cairo_set_source_rgba(cr, t.r, t.g, t.b, t.a);
  cairo_move_to(cr, t.x, t.y);
  pango_cairo_show_layout(cr, layout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  const double width = 338, height = 158;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width * kScale), static_cast<int>(height * kScale));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kScale, kScale);

  // The white card with its rounded corners.
  const double radius = 22;
  cairo_new_sub_path(cr);
  cairo_arc(cr, width - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, width - radius, height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);

  // The divider between the balance and the status.
  cairo_rectangle(cr, 249, 16, 0.33, 126);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
  cairo_fill(cr);

  // The brand badge: a circle in a gradient.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(215, 16, 235, 36);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.35, 0.55, 0.95);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.25, 0.8, 0.75);
  cairo_arc(cr, 225.3, 26, 10, 0, 2 * M_PI);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);

  const Placed texts[] = {
      {"18", 283.104, 50.5, 38.896, 34, PANGO_WEIGHT_BOLD, 0.169, 0.278, 0.467, 1},
      {"رصيد الإجازة", 263.595, 91.5, 58.405, 12, PANGO_WEIGHT_NORMAL, 0, 0, 0, 0.6},
      {"ت", 219.63, 19.5, 11.264, 11, PANGO_WEIGHT_BOLD, 1, 1, 1, 1},
      {"توفال", 179.898, 18, 29.363, 12, PANGO_WEIGHT_BOLD, 0, 0, 0, 1},
      {"أنت على رأس العمل · 08:02", 52.617, 100, 182.645, 15, PANGO_WEIGHT_SEMIBOLD, 0.059, 0.482,
       0.388, 1},
      {"اضغط لتسجيل الحضور", 125.354, 126, 109.907, 12, PANGO_WEIGHT_NORMAL, 0, 0, 0, 0.6},
  };
  PangoLayout* layout = pango_cairo_create_layout(cr);
  for (const Placed& text : texts) drawText(cr, layout, text);
  g_object_unref(layout);

  cairo_destroy(cr);
  const cairo_status_t written = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  return written == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
