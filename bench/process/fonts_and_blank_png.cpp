// The floor of a single render: a process that sets up the fonts a render draws with, the way the
// text engine does (a private fontconfig configuration holding the standard faces, a Pango font map
// on it, each face opened once), then writes one blank PNG of the rendered size with the same PNG
// encoder and the same atomic write. A `render` is measured against it.
//
// Usage: fonts_and_blank_png WIDTH_PX HEIGHT_PX OUT.png

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/cairo/png_writer.hpp"
#include "platform/text/font_faces.hpp"
#include "workbench/output/atomic_file.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s WIDTH_PX HEIGHT_PX OUT.png\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);

  const text::FontFaces faces = text::FontFaces::standard();
  FcConfig* config = FcConfigCreate();
  if (config == nullptr || !FcConfigBuildFonts(config)) return 1;
  for (const text::FontFile& file : faces.files) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.path.c_str())))
      return 1;
  }
  FcConfigSetCurrent(config);
  PangoFontMap* fontMap = pango_cairo_font_map_new();
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
  PangoContext* context = pango_font_map_create_context(fontMap);
  // Opening each face is what reads the font files; a render does it for every face it shapes with.
  for (const std::string& family : faces.families) {
    for (const PangoWeight weight : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD}) {
      PangoFontDescription* description = pango_font_description_new();
      pango_font_description_set_family(description, family.c_str());
      pango_font_description_set_weight(description, weight);
      pango_font_description_set_absolute_size(description, 17 * PANGO_SCALE);
      PangoFont* font = pango_font_map_load_font(fontMap, context, description);
      if (font == nullptr) return 1;
      PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
      pango_font_metrics_unref(metrics);
      g_object_unref(font);
      pango_font_description_free(description);
    }
  }

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  const render::PremultipliedPixels pixels{
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)), width, height,
      cairo_image_surface_get_stride(surface)};
  host::writeFileAtomically(argv[3], render::writePng(pixels));
  cairo_surface_destroy(surface);

  g_object_unref(context);
  g_object_unref(fontMap);
  return 0;
}
