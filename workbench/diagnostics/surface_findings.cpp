/*
 * Judges a drawn surface and returns what a designer should look at. A walk over the laid-out
 * trees compares each node's frame with the region it was given and the clip it is shown through,
 * and checks each text for truncation, broken words and contrast. Flags handed down the walk keep
 * one overrun from being reported again at each level below. The contrast check goes from the tree
 * back to the drawing: it finds the text's draw operation and composites the fills before it at a
 * few sample points. The findings of directionFindings are added at the end.
 */
#include "workbench/diagnostics/surface_findings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <variant>

#include "platform/foundation/unicode.hpp"
#include "platform/render/drawing_engine.hpp"
#include "platform/widgetkit/finding.hpp"
#include "workbench/diagnostics/direction_findings.hpp"
#include "workbench/diagnostics/presentation_json.hpp"

namespace host {

namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;

// Layout rounds to fractions of a point; less than this is not worth a designer's look.
constexpr double tolerance = 0.5;
constexpr double normalTextRatio = 4.5;
constexpr double largeTextRatio = 3.0;
// WCAG's large text is 18 pt, or 14 pt bold; the phone's points are the ones designers read.
constexpr double largeTextSize = 18;
// Bold text needs both its weight and this size to count as large.
constexpr double largeBoldTextSize = 14;

// One decimal and at most four significant digits, so 104.96 reads as 105 in a message.
std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::round(value * 10) / 10);
  return text;
}

std::string size(const Rect& rect) {
  return points(rect.width()) + "×" + points(rect.height()) + " pt";
}

std::string box(const Rect& rect) {
  return points(rect.width()) + "×" + points(rect.height()) + " pt box at (" + points(rect.minX()) +
         ", " + points(rect.minY()) + ")";
}

// How far `frame` runs past each edge of `bounds`, as "105 pt above, 12 pt to the right";
// empty when it stays within.
std::string runsPast(const Rect& frame, const Rect& bounds) {
  std::vector<std::string> edges;
  const auto edge = [&](double amount, const char* side) {
    if (amount > tolerance) edges.push_back(points(amount) + " pt " + side);
  };
  // Each amount is positive when the frame sticks out on that side and negative when it stays
  // within. For bounds from 0 to 100 and a frame from -12 to 100.3, only the 12 on the near side
  // passes the tolerance.
  edge(bounds.minY() - frame.minY(), "above");
  edge(frame.maxY() - bounds.maxY(), "below");
  edge(bounds.minX() - frame.minX(), "to the left");
  edge(frame.maxX() - bounds.maxX(), "to the right");
  std::string text;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    // The last entry is joined with "and", those before it with commas: three edges read "a, b and
    // c", two read "a and b".
    text += (i == 0 ? "" : i + 1 == edges.size() ? " and " : ", ") + edges[i];
  }
  return text;
}

// Texts may hold whatever the store held: escaped and cut, as findings quote stored bytes.
std::string inQuotes(std::string_view text) {
  return "“" + widgetkit::escapedStored(text, 60) + "”";
}

// Counts code points, not bytes, so "é" stored as one code point counts once although it takes two
// bytes.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  foundation::forEachCodePoint(text, [&](char32_t) { ++count; });
  return count;
}

// Undoes the sRGB curve for one channel, since luminance is a sum of linear light. A channel of
// 0.5 comes to about 0.21, not a half.
double channelLuminance(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white has luminance 1 and black 0. Alpha plays no part: a
// translucent colour must be composited first.
double luminance(const RGBA& color) {
  return 0.2126 * channelLuminance(color.red) + 0.7152 * channelLuminance(color.green) +
         0.0722 * channelLuminance(color.blue);
}

// The result is opaque and `below` is taken as opaque too. Black at alpha 0.25 over white gives
// 0.75 in each channel.
RGBA over(const RGBA& top, const RGBA& below) {
  const double a = std::clamp(top.alpha, 0.0, 1.0);
  return {top.red * a + below.red * (1 - a), top.green * a + below.green * (1 - a),
          top.blue * a + below.blue * (1 - a), 1};
}

RGBA mix(const RGBA& a, const RGBA& b, double t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
}

RGBA colourAt(const render::Paint& paint, Point point) {
  if (const auto* solid = std::get_if<render::SolidPaint>(&paint)) return solid->color;
  const auto& gradient = std::get<render::LinearGradientPaint>(paint);
  // A gradient without stops paints nothing, so compositing it leaves the colour below as it was.
  if (gradient.stops.empty()) return {0, 0, 0, 0};
  const double dx = gradient.end.x - gradient.start.x, dy = gradient.end.y - gradient.start.y;
  const double length = dx * dx + dy * dy;
  // Projects the point onto the gradient's line. From (0, 0) to (100, 0), the point (25, 40) gives
  // 2500 / 10000 = 0.25, its height making no difference. `length` is the squared length, and a
  // gradient whose ends coincide stays at 0 to avoid dividing by it.
  const double t =
      length > 0
          ? std::clamp(
                ((point.x - gradient.start.x) * dx + (point.y - gradient.start.y) * dy) / length,
                0.0, 1.0)
          : 0.0;
  if (t <= gradient.stops.front().location) return gradient.stops.front().color;
  for (std::size_t i = 1; i < gradient.stops.size(); ++i) {
    const auto& from = gradient.stops[i - 1];
    const auto& to = gradient.stops[i];
    if (t <= to.location) {
      const double span = to.location - from.location;
      // Earlier turns have returned for any t up to from.location, so t lies between these two
      // stops. With stops at 0.2 and 0.6, a t of 0.3 mixes in 0.1 / 0.4 = a quarter of the later
      // colour.
      return mix(from.color, to.color, span > 0 ? (t - from.location) / span : 1);
    }
  }
  return gradient.stops.back().color;
}

bool inside(const Rect& rect, Point point) {
  return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() &&
         point.y <= rect.maxY();
}

bool insideEllipse(const Rect& rect, Point point) {
  // Guards the divisions below, which need both radii above zero.
  if (rect.width() <= 0 || rect.height() <= 0) return false;
  const double x = (point.x - rect.midX()) / (rect.width() / 2);
  const double y = (point.y - rect.midY()) / (rect.height() / 2);
  return x * x + y * y <= 1;
}

// What is drawn at `point` before operation `until`, composited over white (no surface of ours
// leaves its background unpainted).
RGBA backdrop(const render::DisplayList& drawing, std::size_t until, Point point) {
  RGBA colour{1, 1, 1, 1};
  // The clips in force at the current operation, innermost last. The point must lie in all of them
  // for a fill to count, and each is tested by its plain rectangle, rounded corners included.
  std::vector<Rect> clips;
  const auto clipped = [&] {
    return std::any_of(clips.begin(), clips.end(),
                       [&](const Rect& clip) { return !inside(clip, point); });
  };
  const auto& operations = drawing.operations();
  for (std::size_t i = 0; i < until && i < operations.size(); ++i) {
    // Clips are followed and fills are composited in drawing order. Any other operation, such as
    // an earlier text, leaves the colour alone.
    std::visit(
        [&](const auto& op) {
          using Op = std::decay_t<decltype(op)>;
          if constexpr (std::is_same_v<Op, render::PushClipRoundedRect>) {
            clips.push_back(op.rect);
          } else if constexpr (std::is_same_v<Op, render::PopClip>) {
            if (!clips.empty()) clips.pop_back();
          } else if constexpr (std::is_same_v<Op, render::FillEllipse>) {
            if (insideEllipse(op.rect, point) && !clipped())
              colour = over(colourAt(op.paint, point), colour);
          } else if constexpr (std::is_same_v<Op, render::FillRect> ||
                               std::is_same_v<Op, render::FillRoundedRect>) {
            if (inside(op.rect, point) && !clipped())
              colour = over(colourAt(op.paint, point), colour);
          }
        },
        operations[i]);
  }
  return colour;
}

class Checker {
  using Severity = SurfaceFinding::Severity;

 public:
  explicit Checker(const Surface& surface) : surface_(surface) {}

  std::vector<SurfaceFinding> run() {
    const Rect whole{{0, 0}, surface_.size};
    for (std::size_t i = 0; i < surface_.content.size(); ++i) {
      // Regions match content by index; a root without one is held to the whole surface.
      const Surface::Region region =
          i < surface_.regions.size() ? surface_.regions[i] : Surface::Region{whole, whole};
      const Rect clip = region.clip.value_or(whole);
      // Points into `region`, which lives for this turn of the loop only, so it must be set again
      // before each visit.
      hidden_ = &region.hiddenFromAccessibility;
      visit(surface_.content[i], region.box, clip, false, false, false);
    }
    // Hands the findings over by move, so a checker is good for one run.
    return std::move(findings_);
  }

 private:
  void add(const layout::LaidOutNode& node, SurfaceFinding::Severity severity, std::string code,
           std::string message, std::optional<double> ratio = std::nullopt) {
    findings_.push_back(
        SurfaceFinding{severity, std::move(code), std::string(node.kind),
                       node.text ? std::optional<std::string>(node.text->shownText) : std::nullopt,
                       node.frame, std::move(message), ratio});
  }

  std::string name(const layout::LaidOutNode& node) const {
    return node.text ? "the text " + inQuotes(node.text->shownText)
                     : "the " + std::string(node.kind);
  }

  // `overflowNamed`, `clipNamed`: an enclosing container was already named for it. `decoration`:
  // it is inside a view hidden from accessibility as a whole.
  void visit(const layout::LaidOutNode& node, const Rect& region, const Rect& clip,
             bool overflowNamed, bool clipNamed, bool decoration) {
    // Once true it stays true for everything below, so hiding a container covers the texts inside
    // it.
    decoration =
        decoration || std::find(hidden_->begin(), hidden_->end(), node.id) != hidden_->end();
    const bool leaf = node.children.empty();
    const bool drawsSomething = node.text || node.fill;
    // A node with neither width nor height takes no room, so where it stands is not checked. Its
    // text and children still are.
    if (node.frame.width() > 0 || node.frame.height() > 0) {
      const std::string pastRegion = runsPast(node.frame, region);
      if (!pastRegion.empty() && !overflowNamed) {
        add(node, Severity::error, "overflow",
            name(node) + " (" + size(node.frame) + ") runs " + pastRegion + " the " + box(region) +
                " it was given");
        // The flags are passed by value, so this quiets the node's descendants and not its
        // siblings. A leaf has nothing below it to quiet.
        overflowNamed = !leaf;
      }
      const std::string pastClip = runsPast(node.frame, clip);
      // Under a container already named, a leaf that draws something is still reported, since it
      // is the content being lost. Containers in between are not, or one cut would be told at
      // every level.
      if (!pastClip.empty() && (!clipNamed || (leaf && drawsSomething))) {
        add(node, Severity::error, "clipped",
            name(node) + " is cut off: it runs " + pastClip + " the " + box(clip) +
                " the surface shows, and that part is not drawn");
        clipNamed = clipNamed || !leaf;
      }
    }
    if (node.text) checkText(node, clip, decoration);
    for (const auto& child : node.children) {
      visit(child, region, clip, overflowNamed, clipNamed, decoration);
    }
  }

  void checkText(const layout::LaidOutNode& node, const Rect& clip, bool decoration) {
    const layout::LaidOutText& text = *node.text;
    text::TextMeasurer& measurer = render::drawingEngine().textMeasurer();
    // Measures the request again, because truncation, line count and scale are read from the
    // measurement here and not from the node.
    const text::TextMeasurement measured = measurer.measure(text.request);
    if (measured.truncated) {
      add(node, Severity::warning, "truncated",
          "the text shows " + inQuotes(text.shownText) + ", " +
              std::to_string(characters(text.shownText)) + " of the " +
              std::to_string(characters(text.request.text)) + " characters of " +
              inQuotes(text.request.text));
    }
    // Only a text on several lines with a limited width can have been broken inside a word.
    if (measured.lineCount > 1 && text.request.maxWidth) {
      checkWrapping(node, measurer, measured);
    }
    checkContrast(node, clip, decoration);
  }

  // Lines break between words while every word fits its line; a word wider than the line is the
  // only one broken inside.
  void checkWrapping(const layout::LaidOutNode& node, text::TextMeasurer& measurer,
                     const text::TextMeasurement& measured) {
    const layout::LaidOutText& text = *node.text;
    const double room = *text.request.maxWidth;
    std::string_view rest = text.request.text;
    // One request for every word, made without copying the text: a copy per word made a stored
    // text of a megabyte (170,000 words) take 9 s to inspect.
    text::TextRequest alone;
    // Takes the style but not the width limit, so each word is measured at its natural width. The
    // shrink factor is held at 1 here because the scale is applied afterwards.
    alone.font = text.request.font;
    alone.direction = text.request.direction;
    alone.alignment = text.request.alignment;
    alone.lineLimit = 1;
    alone.minimumScaleFactor = 1;
    while (!rest.empty()) {
      // Only spaces, newlines and tabs part words; a run without them counts as one word, however
      // long. Trailing blanks end the loop.
      const std::size_t start = rest.find_first_not_of(" \n\t");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      // Without a further blank, find_first_of gives npos, and the minimum brings the last word's
      // end back to the end of the text.
      const std::size_t end = std::min(rest.find_first_of(" \n\t"), rest.size());
      const std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      alone.text.assign(word);
      // Brings the word to the scale the whole text was laid out at: 120 pt at a scale of 0.8 is
      // 96 pt and fits a 100 pt line.
      const double width = measurer.measure(alone).size.width * measured.scale;
      if (width > room + tolerance) {
        add(node, Severity::warning, "wrapped",
            "the text breaks inside the word " + inQuotes(word) + ", which is " + points(width) +
                " pt wide on a line of " + points(room) + " pt");
        // The first word too wide is enough, so a text gets at most one such finding.
        return;
      }
    }
  }

  // Sampled where the text is drawn: what the clip cuts off has no backdrop to read against.
  void checkContrast(const layout::LaidOutNode& node, const Rect& clip, bool decoration) {
    const layout::LaidOutText& text = *node.text;
    // Text that is empty or fully transparent shows nothing to read, so it has no contrast to
    // judge.
    if (text.shownText.empty() || text.color.alpha <= 0) return;
    const auto& operations = surface_.drawing.operations();
    std::size_t at = operations.size();
    for (std::size_t i = 0; i < operations.size(); ++i) {
      const auto* draw = std::get_if<render::DrawText>(&operations[i]);
      // The frame and the request together tie the laid-out text to its draw operation, and the
      // first match is taken. Its index matters because only what is painted before it lies behind
      // the text.
      if (draw != nullptr && draw->frame == node.frame && draw->request == text.request) {
        at = i;
        break;
      }
    }
    // The text was not drawn as laid out, so there is no place in the drawing to look behind.
    if (at == operations.size()) return;
    const Rect& f = node.frame;
    // 21 is the highest ratio there is, black on white: 1.05 / 0.05. Any real sample can only
    // lower it, and when every point falls outside the clip it stands and nothing is reported.
    double worst = 21;
    RGBA worstBehind{1, 1, 1, 1};
    // The centre and four points halfway from it to each edge, so a gradient or a shape behind
    // part of the text is noticed. The worst of them decides.
    for (const Point point :
         {Point{f.midX(), f.midY()}, Point{f.minX() + f.width() / 4, f.midY()},
          Point{f.maxX() - f.width() / 4, f.midY()}, Point{f.midX(), f.minY() + f.height() / 4},
          Point{f.midX(), f.maxY() - f.height() / 4}}) {
      if (!inside(clip, point)) continue;
      const RGBA behind = backdrop(surface_.drawing, at, point);
      // The text colour is composited over the backdrop first, so translucent text is judged as it
      // is seen.
      const double ratio = contrastRatio(over(text.color, behind), behind);
      if (ratio < worst) {
        worst = ratio;
        worstBehind = behind;
      }
    }
    // Judged at the size drawn: bold 16 pt text at a scale of 0.8 is 12.8 pt and no longer counts
    // as large.
    const double size = text.font.size * text.scale;
    const bool bold = text.font.weight >= ui::Font::Weight::bold;
    const bool large = size >= largeTextSize || (bold && size >= largeBoldTextSize);
    const double needed = large ? largeTextRatio : normalTextRatio;
    // The small allowance lets a ratio that equals its threshold pass despite rounding in the
    // arithmetic.
    if (worst + 1e-9 < needed) {
      // Rounded down, so a ratio just under its threshold never reads as the threshold itself.
      const double shown = std::floor(worst * 100) / 100;
      char ratio[16];
      std::snprintf(ratio, sizeof ratio, "%.2f", shown);
      const std::string measured = "the text " + inQuotes(text.shownText) + " in " +
                                   hexColor(text.color) + " has " + ratio + ":1 against " +
                                   hexColor(worstBehind) + " behind it";
      if (decoration) {
        add(node, Severity::info, "contrast",
            measured +
                "; exempt: it is hidden from accessibility as decoration, of which WCAG 2 asks "
                "no contrast",
            shown);
      } else {
        add(node, Severity::warning, "contrast",
            measured + ", under the " +
                (large ? "3:1 WCAG 2 asks of large text" : "4.5:1 WCAG 2 asks of text under 18 pt"),
            shown);
      }
    }
  }

  const Surface& surface_;
  const std::vector<int>* hidden_ = nullptr;  // of the region being visited
  std::vector<SurfaceFinding> findings_;
};

}  // namespace

// Symmetric, as the lighter colour always goes on top: the result runs from 1 for equal luminance
// to 21 for black and white. Alpha is ignored, so both colours should be opaque when they come
// here.
double contrastRatio(const RGBA& a, const RGBA& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<SurfaceFinding> surfaceFindings(const Surface& surface) {
  // The walk's findings come first, in tree order, followed by the direction findings in their own
  // order.
  std::vector<SurfaceFinding> findings = Checker(surface).run();
  std::vector<SurfaceFinding> direction = directionFindings(surface);
  findings.insert(findings.end(), std::make_move_iterator(direction.begin()),
                  std::make_move_iterator(direction.end()));
  return findings;
}

}  // namespace host
