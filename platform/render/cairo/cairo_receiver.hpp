#pragma once

// Plays a display list onto a Cairo context: the one painter behind both PNG and SVG output.

#include <cstdint>
#include <vector>

#include "platform/render/display_list.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

typedef struct _cairo cairo_t;

namespace render {

class CairoReceiver final : public DisplayListReceiver {
 public:
  // Draws in points, `scale` device units to the point. `cr`'s state is as before once the
  // receiver is gone, clips left open included.
  CairoReceiver(cairo_t* cr, double scale, text::PangoTextMeasurer& measurer);
  ~CairoReceiver() override;
  CairoReceiver(const CairoReceiver&) = delete;
  CairoReceiver& operator=(const CairoReceiver&) = delete;

  void fillRect(const FillRect& op) override;
  void fillRoundedRect(const FillRoundedRect& op) override;
  void fillEllipse(const FillEllipse& op) override;
  void drawText(const DrawText& op) override;
  void pushClipRoundedRect(const PushClipRoundedRect& op) override;
  void popClip(const PopClip& op) override;

 private:
  // Pixels at the edge of a rounded clip on an image, in device pixels, with what they held before
  // the clip.
  struct Patch {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> prior;
  };
  struct OpenClip {
    bool edgesKept = false;  // clipped to whole pixels; the edge pixels are put back at the pop
    foundation::Rect deviceRect;
    double deviceRadius = 0;
    std::vector<Patch> patches;
  };

  void setPaint(const Paint& paint);
  void roundedRectPath(const foundation::Rect& rect, double radius);
  bool keepEdges(const PushClipRoundedRect& op, OpenClip& clip);
  void restoreEdges(const OpenClip& clip);

  cairo_t* cr_;
  text::PangoTextMeasurer& measurer_;
  std::vector<OpenClip> clips_;
};

}  // namespace render
