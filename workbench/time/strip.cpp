#include "workbench/time/strip.hpp"

#include <algorithm>

#include "platform/render/drawing_engine.hpp"
#include "platform/render/translation.hpp"

namespace host {
namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;
using foundation::Size;

constexpr double kMargin = 16;
constexpr double kGap = 16;
constexpr double kCaptionGap = 6;
constexpr double kOutline = 3;
constexpr RGBA kSheet{0.949, 0.949, 0.969, 1};  // #F2F2F7, the gallery page's
constexpr RGBA kCaptionColor{0.11, 0.11, 0.118, 1};
constexpr RGBA kFlagColor{0.86, 0.16, 0.16, 1};

text::TextRequest captionRequest(const std::string& caption) {
  text::TextRequest request;
  request.text = caption;
  request.font = {.size = 13, .weight = 400, .monospacedDigits = true};
  request.lineLimit = 1;
  return request;
}

}  // namespace

Surface stripOf(const std::vector<StripPicture>& pictures, double rowWidth) {
  text::TextMeasurer& measurer = render::drawingEngine().textMeasurer();
  struct Placement {
    Point origin;
    text::TextRequest caption;
    Size captionSize;
  };
  std::vector<Placement> placements;
  double x = kMargin, y = kMargin, rowHeight = 0, width = 0;
  for (const StripPicture& picture : pictures) {
    text::TextRequest caption = captionRequest(picture.caption);
    caption.maxWidth = std::max(picture.surface->size.width, 120.0);
    const Size captionSize = measurer.measure(caption).size;
    const double pictureWidth = std::max(picture.surface->size.width, captionSize.width);
    if (x > kMargin && x + pictureWidth > rowWidth) {
      x = kMargin;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    placements.push_back({{x, y}, caption, captionSize});
    rowHeight =
        std::max(rowHeight, picture.surface->size.height + kCaptionGap + captionSize.height);
    x += pictureWidth + kGap;
    width = std::max(width, x - kGap + kMargin);
  }

  Surface sheet;
  sheet.size = {std::max(width, 2 * kMargin), y + rowHeight + kMargin};
  sheet.drawing.append(render::FillRect{{{0, 0}, sheet.size}, render::SolidPaint{kSheet}});
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Surface& surface = *pictures[i].surface;
    const Placement& placement = placements[i];
    if (pictures[i].flagged) {
      sheet.drawing.append(render::FillRect{
          {{placement.origin.x - kOutline, placement.origin.y - kOutline},
           {surface.size.width + 2 * kOutline, surface.size.height + 2 * kOutline}},
          render::SolidPaint{kFlagColor}});
    }
    sheet.drawing.append(render::PushClipRoundedRect{{placement.origin, surface.size}, 0});
    const render::DisplayList moved = render::translated(surface.drawing, placement.origin);
    for (const render::Operation& operation : moved.operations()) sheet.drawing.append(operation);
    sheet.drawing.append(render::PopClip{});
    sheet.drawing.append(render::DrawText{
        placement.caption,
        {{placement.origin.x, placement.origin.y + surface.size.height + kCaptionGap},
         placement.captionSize},
        pictures[i].flagged ? kFlagColor : kCaptionColor});
  }
  return sheet;
}

}  // namespace host
