/*
 * Lays captioned pictures out in rows and draws the rows onto one or more sheets. A first pass
 * measures the captions, fixes each picture's x and wraps at the row width; a second gives rows
 * their tops, starts a new page when one is full and appends the drawing operations. The passes
 * share rows that point into the caller's pictures, which must stay alive during the call.
 */
#include "workbench/time/strip.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/render/drawing_engine.hpp"
#include "platform/render/translation.hpp"

namespace host {
namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;
using foundation::Size;

// In the units of a Surface's size. The outline is narrower than both the caption gap and half the
// picture gap, so a flagged picture's frame touches neither its caption nor a neighbour's frame.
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

std::vector<Surface> stripPages(const std::vector<StripPicture>& pictures, double rowWidth,
                                double pageHeight) {
  text::TextMeasurer& measurer = render::drawingEngine().textMeasurer();
  struct Placement {
    const StripPicture* picture;
    double x;
    text::TextRequest caption;
    Size captionSize;
  };
  struct Row {
    std::vector<Placement> placements;
    double width = 0;  // to the right edge of its last picture
    double height = 0;
  };
  std::vector<Row> rows;
  double x = kMargin;
  for (const StripPicture& picture : pictures) {
    text::TextRequest caption = captionRequest(picture.caption);
    // A narrow picture still gives its caption up to 120 of width. The slot then takes the wider
    // of the two, so captions do not run into the next picture.
    caption.maxWidth = std::max(picture.surface->size.width, 120.0);
    const Size captionSize = measurer.measure(caption).size;
    const double pictureWidth = std::max(picture.surface->size.width, captionSize.width);
    // With a rowWidth of 400 and pictures 170 wide, the first starts at 16 and the second at 202,
    // ending at 372; a third at 388 would end at 558, so it opens a new row. The x > kMargin test
    // lets a picture wider than the row stand alone in it.
    if (rows.empty() || (x > kMargin && x + pictureWidth > rowWidth)) {
      rows.emplace_back();
      x = kMargin;
    }
    Row& row = rows.back();
    row.placements.push_back({&picture, x, caption, captionSize});
    row.height =
        std::max(row.height, picture.surface->size.height + kCaptionGap + captionSize.height);
    x += pictureWidth + kGap;
    row.width = x - kGap;
  }

  // Rows in pages no taller than `pageHeight`, a page holding at least one row.
  std::vector<Surface> pages;
  std::size_t next = 0;
  // The body runs once even without rows, so an empty list gives one blank sheet of 32 by 32 and
  // the result is never empty.
  do {
    std::vector<std::pair<const Row*, double>> placed;  // each row with its top
    double y = kMargin, width = 0;
    for (; next < rows.size(); ++next) {
      const Row& row = rows[next];
      // With rows 200 high and a pageHeight of 500, tops fall at 16 and 232; a third at 448 would
      // need 664, so it waits for the next page. A row taller than the page is still placed when
      // it comes first, which keeps the outer loop advancing.
      if (!placed.empty() && y + row.height + kMargin > pageHeight) break;
      placed.emplace_back(&row, y);
      width = std::max(width, row.width + kMargin);
      y += row.height + kGap;
    }
    Surface& sheet = pages.emplace_back();
    // y has moved one gap past the last row, so that gap is taken off before the bottom margin is
    // added.
    sheet.size = {std::max(width, 2 * kMargin), placed.empty() ? 2 * kMargin : y - kGap + kMargin};
    sheet.drawing.append(render::FillRect{{{0, 0}, sheet.size}, render::SolidPaint{kSheet}});
    for (const auto& [row, top] : placed) {
      for (const Placement& placement : row->placements) {
        const Surface& surface = *placement.picture->surface;
        const Point origin{placement.x, top};
        // The flag is a filled rectangle painted before the picture, which then covers its middle.
        // It has to precede the clip, which would cut the frame away.
        if (placement.picture->flagged) {
          sheet.drawing.append(render::FillRect{
              {{origin.x - kOutline, origin.y - kOutline},
               {surface.size.width + 2 * kOutline, surface.size.height + 2 * kOutline}},
              render::SolidPaint{kFlagColor}});
        }
        // Keeps a picture's drawing from spilling over its neighbours. The clip is popped before
        // the caption, which lies below the clipped area.
        sheet.drawing.append(render::PushClipRoundedRect{{origin, surface.size}, 0});
        const render::DisplayList moved = render::translated(surface.drawing, origin);
        for (const render::Operation& operation : moved.operations()) {
          sheet.drawing.append(operation);
        }
        sheet.drawing.append(render::PopClip{});
        sheet.drawing.append(render::DrawText{
            placement.caption,
            {{origin.x, origin.y + surface.size.height + kCaptionGap}, placement.captionSize},
            placement.picture->flagged ? kFlagColor : kCaptionColor});
      }
    }
  } while (next < rows.size());
  return pages;
}

// No row can pass an infinite height, so all rows land on one page, and front() is valid even for
// no pictures.
Surface stripOf(const std::vector<StripPicture>& pictures, double rowWidth) {
  return std::move(stripPages(pictures, rowWidth, std::numeric_limits<double>::infinity()).front());
}

}  // namespace host
