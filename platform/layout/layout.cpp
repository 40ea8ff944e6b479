#include "platform/layout/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace layout {
namespace {

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using ui::LayoutDirection;
using ui::ResolvedNode;

constexpr double infinity = std::numeric_limits<double>::infinity();

// Measured lengths come from Pango units (1/1024 pt); a candidate whose ideal width is within this
// of the offered width fits.
constexpr double fittingTolerance = 1e-6;

// A shape proposed nothing is 10 by 10, as on the phone.
constexpr double shapeIdealLength = 10;

// What a parent offers a child: a length per axis, or nullopt for "your ideal length".
struct Proposal {
  std::optional<double> width;
  std::optional<double> height;
};

// The axis of the stack a node sits in, which is all spacers and dividers need from their
// surroundings. Single-child modifiers and fitting views pass it on; a z-stack starts afresh.
enum class StackContext { none, horizontal, vertical };

// Lengths along and across a stack's axis, so the stack algorithm is written once.
struct StackAxis {
  bool horizontal;

  double along(Size size) const { return horizontal ? size.width : size.height; }
  double across(Size size) const { return horizontal ? size.height : size.width; }
  std::optional<double> along(Proposal p) const { return horizontal ? p.width : p.height; }
  std::optional<double> across(Proposal p) const { return horizontal ? p.height : p.width; }
  Proposal proposal(std::optional<double> along, std::optional<double> across) const {
    return horizontal ? Proposal{along, across} : Proposal{across, along};
  }
  Size size(double along, double across) const {
    return horizontal ? Size{along, across} : Size{across, along};
  }
  StackContext context() const {
    return horizontal ? StackContext::horizontal : StackContext::vertical;
  }
};

std::optional<double> nonNegative(std::optional<double> length) {
  if (!length) return std::nullopt;
  return std::isnan(*length) ? 0 : std::max(0.0, *length);
}

double alignOffset(ui::HorizontalAlignment alignment, double box, double content) {
  switch (alignment) {
    case ui::HorizontalAlignment::leading:
      return 0;
    case ui::HorizontalAlignment::center:
      return (box - content) / 2;
    case ui::HorizontalAlignment::trailing:
      return box - content;
  }
  return 0;
}

double alignOffset(ui::VerticalAlignment alignment, double box, double content) {
  switch (alignment) {
    case ui::VerticalAlignment::top:
      return 0;
    case ui::VerticalAlignment::center:
      return (box - content) / 2;
    case ui::VerticalAlignment::bottom:
      return box - content;
  }
  return 0;
}

// The last step from logical to physical: `leading` is the child's offset from the parent's
// leading edge, which is its right edge under right to left.
Rect physicalRect(const Rect& parent, double leading, double top, Size size,
                  LayoutDirection direction) {
  const double x = direction == LayoutDirection::rightToLeft ? parent.maxX() - leading - size.width
                                                             : parent.minX() + leading;
  return Rect{Point{x, parent.minY() + top}, size};
}

Rect aligned(const Rect& parent, Size size, ui::Alignment alignment, LayoutDirection direction) {
  return physicalRect(parent, alignOffset(alignment.horizontal, parent.width(), size.width),
                      alignOffset(alignment.vertical, parent.height(), size.height), size,
                      direction);
}

// Gradient unit points are logical, as the toolkit's leading and trailing unit points are: x runs
// from the leading edge, so under right to left topLeading is the top-right corner of the frame.
Point physicalPoint(ui::UnitPoint point, const Rect& frame, LayoutDirection direction) {
  const double x = direction == LayoutDirection::rightToLeft ? 1 - point.x : point.x;
  return Point{frame.minX() + x * frame.width(), frame.minY() + point.y * frame.height()};
}

Fill fillOf(const ui::ResolvedStyle& style, const Rect& frame, LayoutDirection direction) {
  if (const auto* color = std::get_if<foundation::RGBA>(&style)) return *color;
  const auto& gradient = std::get<ui::ResolvedGradient>(style);
  AbsoluteGradient absolute;
  absolute.stops = gradient.stops;
  absolute.start = physicalPoint(gradient.startPoint, frame, direction);
  absolute.end = physicalPoint(gradient.endPoint, frame, direction);
  return absolute;
}

text::FontSpec fontSpecOf(const ui::ResolvedFont& font, bool monospacedDigits) {
  text::FontSpec fontSpec;
  fontSpec.size = font.size;
  fontSpec.weight = ui::cssWeight(font.weight);
  fontSpec.rounded = font.design == ui::Font::Design::rounded;
  fontSpec.monospacedDigits = monospacedDigits;
  fontSpec.lineHeight = font.lineHeight;
  return fontSpec;
}

text::TextAlignment textAlignmentOf(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::leading:
      return text::TextAlignment::leading;
    case ui::TextAlignment::center:
      return text::TextAlignment::center;
    case ui::TextAlignment::trailing:
      return text::TextAlignment::trailing;
  }
  return text::TextAlignment::leading;
}

// A text is measured at the proposed width; an ideal or infinite width leaves it unconstrained.
text::TextRequest textRequest(const ResolvedNode& node, const ui::ResolvedText& resolved,
                              std::optional<double> width) {
  text::TextRequest request;
  request.text = resolved.string;
  request.font = fontSpecOf(resolved.font, resolved.monospacedDigit);
  if (width && std::isfinite(*width)) request.maxWidth = *width;
  request.lineLimit = resolved.lineLimit;
  request.minimumScaleFactor = resolved.minimumScaleFactor;
  request.alignment = textAlignmentOf(resolved.alignment);
  request.direction = node.layoutDirection == LayoutDirection::rightToLeft
                          ? text::Direction::rightToLeft
                          : text::Direction::leftToRight;
  return request;
}

// The length a flexible frame proposes its child on one axis: an ideal proposal becomes the ideal
// length when there is one, and any length is clamped to [min, max] (max winning when they cross).
std::optional<double> flexibleProposal(std::optional<double> proposed, std::optional<double> min,
                                       std::optional<double> ideal, std::optional<double> max) {
  std::optional<double> length = proposed ? proposed : ideal;
  if (!length) return std::nullopt;
  if (min) length = std::max(*length, *min);
  if (max) length = std::min(*length, *max);
  return length;
}

// The length a flexible frame answers on one axis. With a proposal: clamp(proposal, min ?? child,
// max ?? child), each bound applied in turn so that a child larger than max still gives max. With
// an ideal proposal: ideal ?? child, clamped to the bounds that are set.
double flexibleLength(std::optional<double> proposed, std::optional<double> min,
                      std::optional<double> ideal, std::optional<double> max, double child) {
  if (!proposed) {
    double length = ideal.value_or(child);
    if (min) length = std::max(length, *min);
    if (max) length = std::min(length, *max);
    return length;
  }
  double length = child;
  if (min) length = std::max(*min, std::min(length, *proposed));
  if (max) length = std::min(*max, std::max(length, *proposed));
  return length;
}

const ResolvedNode* onlyChild(const ResolvedNode& node) {
  return node.children.empty() ? nullptr : &node.children.front();
}

class Engine {
 public:
  Engine(text::TextMeasurer& measurer, std::optional<Rect> safeArea,
         foundation::EdgeInsets beyondSafeArea)
      : measurer_(measurer), safeArea_(safeArea), beyondSafeArea_(beyondSafeArea) {}

  Size size(const ResolvedNode& node, Proposal proposal, StackContext context) {
    proposal = {nonNegative(proposal.width), nonNegative(proposal.height)};
    // Stacks ask each child up to three times (two flexibility probes and the real offer), so
    // without this nested stacks would cost 3^depth measurements.
    const CacheKey key{&node,
                       proposal.width.has_value(),
                       proposal.width.value_or(0),
                       proposal.height.has_value(),
                       proposal.height.value_or(0),
                       static_cast<int>(context)};
    if (const auto found = sizes_.find(key); found != sizes_.end()) return found->second;
    const Size answer =
        std::visit([&](const auto& payload) { return sizeOf(node, payload, proposal, context); },
                   node.payload);
    sizes_.emplace(key, answer);
    return answer;
  }

  // Places `node`, which answered frame.size for `proposal`, at `frame` (absolute, physical).
  LaidOutNode place(const ResolvedNode& node, Proposal proposal, const Rect& frame,
                    StackContext context) {
    proposal = {nonNegative(proposal.width), nonNegative(proposal.height)};
    LaidOutNode out;
    out.id = node.id;
    out.kind = node.kindName();
    out.frame = frame;
    out.layoutDirection = node.layoutDirection;
    std::visit([&](const auto& payload) { placeContent(node, payload, proposal, context, out); },
               node.payload);
    return out;
  }

 private:
  using CacheKey = std::tuple<const ResolvedNode*, bool, double, bool, double, int>;

  struct Slot {
    Proposal proposal;
    Size size;
  };

  // Sharing space along a stack's axis (one algorithm for rows and columns). Every pair of
  // neighbours is `spacing` apart, a spacer's neighbours included. Spacers first set aside their
  // minimum lengths and give way to the rest (so a text beside a spacer may take all but the
  // spacer's minimum, not half the row): the other children are offered the remaining length
  // from the least to the most flexible, where a child's flexibility is the length it takes when
  // offered infinity minus the length it takes when offered zero. Each in turn is proposed
  // remaining / (children left), answers, and the remainder shrinks by what it took. The spacers
  // then share the free room the same way, none below its minimum. Across the axis every child is
  // proposed what the stack was proposed; with no proposal along the axis every child is asked for
  // its ideal length.
  std::vector<Slot> distribute(const ResolvedNode& node, const ui::ResolvedStack& stack,
                               StackAxis axis, Proposal proposal) {
    const auto& children = node.children;
    const std::size_t count = children.size();
    std::vector<Slot> slots(count);
    const auto across = axis.across(proposal);
    const auto available = axis.along(proposal);
    const StackContext context = axis.context();

    if (!available) {
      for (std::size_t i = 0; i < count; ++i) {
        slots[i].proposal = axis.proposal(std::nullopt, across);
        slots[i].size = size(children[i], slots[i].proposal, context);
      }
      return slots;
    }

    std::vector<std::size_t> others;
    std::vector<std::size_t> spacers;
    double reserved = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (const auto* spacer = std::get_if<ui::ResolvedSpacer>(&children[i].payload)) {
        spacers.push_back(i);
        reserved += spacer->minLength;
      } else {
        others.push_back(i);
      }
    }

    std::vector<double> flexibility(count, 0);
    for (const std::size_t i : others) {
      const double most = axis.along(size(children[i], axis.proposal(infinity, across), context));
      const double least = axis.along(size(children[i], axis.proposal(0.0, across), context));
      const double flex = most - least;
      // A child that takes infinity even when offered zero does not bend at all.
      flexibility[i] = std::isnan(flex) ? 0 : flex;
    }
    std::stable_sort(others.begin(), others.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });

    const double gaps = count > 1 ? stack.spacing * static_cast<double>(count - 1) : 0;
    const auto offer = [&](const std::vector<std::size_t>& order, double remaining) {
      std::size_t left = order.size();
      for (const std::size_t i : order) {
        const double share = std::max(0.0, remaining) / static_cast<double>(left);
        slots[i].proposal = axis.proposal(share, across);
        slots[i].size = size(children[i], slots[i].proposal, context);
        remaining -= axis.along(slots[i].size);
        --left;
      }
      return remaining;
    };
    const double freeRoom = offer(others, *available - gaps - reserved) + reserved;
    offer(spacers, freeRoom);
    return slots;
  }

  Size stackSize(const std::vector<Slot>& slots, double spacing, StackAxis axis) const {
    double along = 0;
    double across = 0;
    for (const auto& slot : slots) {
      along += axis.along(slot.size);
      across = std::max(across, axis.across(slot.size));
    }
    if (slots.size() > 1) along += spacing * static_cast<double>(slots.size() - 1);
    return axis.size(along, across);
  }

  // ---- Sizes ----

  Size sizeOf(const ResolvedNode& node, const ui::ResolvedStack& stack, Proposal proposal,
              StackContext) {
    if (stack.axis == ui::StackAxis::depth) {
      Size answer;
      for (const auto& child : node.children) {
        const Size childSize = size(child, proposal, StackContext::none);
        answer.width = std::max(answer.width, childSize.width);
        answer.height = std::max(answer.height, childSize.height);
      }
      return answer;
    }
    const StackAxis axis{stack.axis == ui::StackAxis::horizontal};
    return stackSize(distribute(node, stack, axis, proposal), stack.spacing, axis);
  }

  // A spacer takes what it is offered along its stack's axis, never less than its minimum, and
  // nothing across it; outside a stack it does so on both axes.
  Size sizeOf(const ResolvedNode&, const ui::ResolvedSpacer& spacer, Proposal proposal,
              StackContext context) {
    const auto length = [&](std::optional<double> offered) {
      return offered ? std::max(spacer.minLength, *offered) : spacer.minLength;
    };
    switch (context) {
      case StackContext::horizontal:
        return Size{length(proposal.width), 0};
      case StackContext::vertical:
        return Size{0, length(proposal.height)};
      case StackContext::none:
        break;
    }
    return Size{length(proposal.width), length(proposal.height)};
  }

  // A divider is a thin rule across its stack's axis: in a row it is a vertical rule as tall as
  // offered; in a column, or alone, a horizontal rule as wide as offered.
  Size sizeOf(const ResolvedNode&, const ui::ResolvedDivider&, Proposal proposal,
              StackContext context) {
    if (context == StackContext::horizontal) {
      return Size{dividerThickness, proposal.height.value_or(0)};
    }
    return Size{proposal.width.value_or(0), dividerThickness};
  }

  Size sizeOf(const ResolvedNode& node, const ui::ResolvedViewThatFits& fits, Proposal proposal,
              StackContext context) {
    const ResolvedNode* chosen = chosenCandidate(node, fits, proposal, context);
    return chosen ? size(*chosen, proposal, context) : Size{};
  }

  // A text's size is its measured size, never wider than a finite offer; it ignores the offered
  // height (the line limit bounds it instead).
  Size sizeOf(const ResolvedNode& node, const ui::ResolvedText& resolved, Proposal proposal,
              StackContext) {
    const auto measurement = measurer_.measure(textRequest(node, resolved, proposal.width));
    return Size{std::min(measurement.size.width, proposal.width.value_or(infinity)),
                measurement.size.height};
  }

  // Shapes take all they are offered; a circle is drawn as the largest circle centred in that.
  Size sizeOf(const ResolvedNode&, const ui::ResolvedCircle&, Proposal proposal, StackContext) {
    return shapeSize(proposal);
  }
  Size sizeOf(const ResolvedNode&, const ui::ResolvedRectangle&, Proposal proposal, StackContext) {
    return shapeSize(proposal);
  }
  static Size shapeSize(Proposal proposal) {
    return Size{proposal.width.value_or(shapeIdealLength),
                proposal.height.value_or(shapeIdealLength)};
  }

  // A fixed frame proposes its set lengths (the offer on an unset axis) and answers them (the
  // child's length on an unset axis).
  Size sizeOf(const ResolvedNode& node, const ui::ResolvedFrame& frame, Proposal proposal,
              StackContext context) {
    const Size child = childSize(node, fixedFrameProposal(frame, proposal), context);
    return Size{frame.width.value_or(child.width), frame.height.value_or(child.height)};
  }

  Size sizeOf(const ResolvedNode& node, const ui::ResolvedFlexibleFrame& flexible,
              Proposal proposal, StackContext context) {
    const auto& f = flexible.frame;
    const Size child = childSize(node, flexibleFrameProposal(f, proposal), context);
    return Size{
        flexibleLength(proposal.width, f.minWidth, f.idealWidth, f.maxWidth, child.width),
        flexibleLength(proposal.height, f.minHeight, f.idealHeight, f.maxHeight, child.height)};
  }

  Size sizeOf(const ResolvedNode& node, const ui::ResolvedPadding& padding, Proposal proposal,
              StackContext context) {
    const auto& insets = padding.insets;
    const Size child = childSize(node, insetProposal(insets, proposal), context);
    return Size{child.width + insets.leading + insets.trailing,
                child.height + insets.top + insets.bottom};
  }

  Size sizeOf(const ResolvedNode& node, const ui::ResolvedBackground&, Proposal proposal,
              StackContext context) {
    return childSize(node, proposal, context);
  }

  Size childSize(const ResolvedNode& node, Proposal proposal, StackContext context) {
    const ResolvedNode* child = onlyChild(node);
    return child ? size(*child, proposal, context) : Size{};
  }

  static Proposal fixedFrameProposal(const ui::ResolvedFrame& frame, Proposal proposal) {
    return Proposal{frame.width ? frame.width : proposal.width,
                    frame.height ? frame.height : proposal.height};
  }

  static Proposal flexibleFrameProposal(const ui::FlexibleFrame& f, Proposal proposal) {
    return Proposal{flexibleProposal(proposal.width, f.minWidth, f.idealWidth, f.maxWidth),
                    flexibleProposal(proposal.height, f.minHeight, f.idealHeight, f.maxHeight)};
  }

  static Proposal insetProposal(const foundation::EdgeInsets& insets, Proposal proposal) {
    const auto shrink = [](std::optional<double> length, double by) -> std::optional<double> {
      if (!length) return std::nullopt;
      return std::max(0.0, *length - by);
    };
    return Proposal{shrink(proposal.width, insets.leading + insets.trailing),
                    shrink(proposal.height, insets.top + insets.bottom)};
  }

  // The first candidate whose ideal size along the measured axes (the offer on the others) fits
  // the offer; else the last, which is then offered the real size and so truncates.
  const ResolvedNode* chosenCandidate(const ResolvedNode& node,
                                      const ui::ResolvedViewThatFits& fits, Proposal proposal,
                                      StackContext context) {
    if (node.children.empty()) return nullptr;
    const auto bits = static_cast<std::uint8_t>(fits.axes);
    const bool horizontal = (bits & static_cast<std::uint8_t>(ui::AxisSet::horizontal)) != 0;
    const bool vertical = (bits & static_cast<std::uint8_t>(ui::AxisSet::vertical)) != 0;
    const auto fitsIn = [](double length, std::optional<double> offered) {
      return !offered || length <= *offered + fittingTolerance;
    };
    const Proposal ideal{horizontal ? std::nullopt : proposal.width,
                         vertical ? std::nullopt : proposal.height};
    for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
      const Size candidate = size(node.children[i], ideal, context);
      if ((!horizontal || fitsIn(candidate.width, proposal.width)) &&
          (!vertical || fitsIn(candidate.height, proposal.height))) {
        return &node.children[i];
      }
    }
    return &node.children.back();
  }

  // ---- Placement ----

  void placeContent(const ResolvedNode& node, const ui::ResolvedStack& stack, Proposal proposal,
                    StackContext, LaidOutNode& out) {
    const auto direction = node.layoutDirection;
    if (stack.axis == ui::StackAxis::depth) {
      for (const auto& child : node.children) {
        const Size childSize = size(child, proposal, StackContext::none);
        out.children.push_back(place(child, proposal,
                                     aligned(out.frame, childSize, stack.alignment, direction),
                                     StackContext::none));
      }
      return;
    }
    const StackAxis axis{stack.axis == ui::StackAxis::horizontal};
    const auto slots = distribute(node, stack, axis, proposal);
    const double stackAcross = axis.across(out.frame.size);
    double along = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Size childSize = slots[i].size;
      Rect childFrame;
      if (axis.horizontal) {
        const double top = alignOffset(stack.alignment.vertical, stackAcross, childSize.height);
        childFrame = physicalRect(out.frame, along, top, childSize, direction);
      } else {
        const double leading =
            alignOffset(stack.alignment.horizontal, stackAcross, childSize.width);
        childFrame = physicalRect(out.frame, leading, along, childSize, direction);
      }
      out.children.push_back(
          place(node.children[i], slots[i].proposal, childFrame, axis.context()));
      along += axis.along(childSize) + stack.spacing;
    }
  }

  void placeContent(const ResolvedNode&, const ui::ResolvedSpacer&, Proposal, StackContext,
                    LaidOutNode&) {}

  void placeContent(const ResolvedNode&, const ui::ResolvedDivider& divider, Proposal, StackContext,
                    LaidOutNode& out) {
    out.fill = divider.color;
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedViewThatFits& fits,
                    Proposal proposal, StackContext context, LaidOutNode& out) {
    // Only the chosen candidate is laid out, so only it is drawn or inspected.
    if (const ResolvedNode* chosen = chosenCandidate(node, fits, proposal, context)) {
      const Size chosenSize = size(*chosen, proposal, context);
      out.children.push_back(place(
          *chosen, proposal,
          aligned(out.frame, chosenSize, ui::Alignment::center, node.layoutDirection), context));
    }
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedText& resolved, Proposal proposal,
                    StackContext, LaidOutNode& out) {
    LaidOutText laidOut;
    laidOut.request = textRequest(node, resolved, proposal.width);
    const auto measurement = measurer_.measure(laidOut.request);
    laidOut.shownText = measurement.shownText;
    laidOut.scale = measurement.scale;
    laidOut.font = resolved.font;
    laidOut.color = resolved.color;
    out.text = std::move(laidOut);
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedCircle& circle, Proposal,
                    StackContext, LaidOutNode& out) {
    const double side = std::min(out.frame.width(), out.frame.height());
    out.frame = aligned(out.frame, Size{side, side}, ui::Alignment::center, node.layoutDirection);
    out.shape = FillShape::ellipse;
    out.fill = fillOf(circle.fill, out.frame, node.layoutDirection);
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedRectangle& rectangle, Proposal,
                    StackContext, LaidOutNode& out) {
    out.fill = fillOf(rectangle.fill, out.frame, node.layoutDirection);
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedFrame& frame, Proposal proposal,
                    StackContext context, LaidOutNode& out) {
    placeOnlyChild(node, fixedFrameProposal(frame, proposal), frame.alignment, context, out);
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedFlexibleFrame& flexible,
                    Proposal proposal, StackContext context, LaidOutNode& out) {
    placeOnlyChild(node, flexibleFrameProposal(flexible.frame, proposal), flexible.frame.alignment,
                   context, out);
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedPadding& padding, Proposal proposal,
                    StackContext context, LaidOutNode& out) {
    const ResolvedNode* child = onlyChild(node);
    if (!child) return;
    const Proposal inner = insetProposal(padding.insets, proposal);
    const Size childSize = size(*child, inner, context);
    out.children.push_back(place(*child, inner,
                                 physicalRect(out.frame, padding.insets.leading, padding.insets.top,
                                              childSize, node.layoutDirection),
                                 context));
  }

  void placeContent(const ResolvedNode& node, const ui::ResolvedBackground& background,
                    Proposal proposal, StackContext context, LaidOutNode& out) {
    if (const ResolvedNode* child = onlyChild(node)) {
      out.children.push_back(place(*child, proposal, out.frame, context));
    }
    out.frame = grownIntoSafeArea(out.frame, background.ignoresSafeAreaEdges, node.layoutDirection);
    out.fill = fillOf(background.style, out.frame, node.layoutDirection);
  }

  void placeOnlyChild(const ResolvedNode& node, Proposal childProposal, ui::Alignment alignment,
                      StackContext context, LaidOutNode& out) {
    const ResolvedNode* child = onlyChild(node);
    if (!child) return;
    const Size childSize = size(*child, childProposal, context);
    out.children.push_back(place(*child, childProposal,
                                 aligned(out.frame, childSize, alignment, node.layoutDirection),
                                 context));
  }

  // A background's fill reaches past the safe area, up to the surface's edge, on every ignored
  // edge that its content touches.
  Rect grownIntoSafeArea(const Rect& frame, ui::EdgeSet ignored, LayoutDirection direction) const {
    if (!safeArea_) return frame;
    const Rect& safe = *safeArea_;
    const bool rightToLeft = direction == LayoutDirection::rightToLeft;
    const bool left =
        ui::contains(ignored, rightToLeft ? ui::EdgeSet::trailing : ui::EdgeSet::leading);
    const bool right =
        ui::contains(ignored, rightToLeft ? ui::EdgeSet::leading : ui::EdgeSet::trailing);
    const bool top = ui::contains(ignored, ui::EdgeSet::top);
    const bool bottom = ui::contains(ignored, ui::EdgeSet::bottom);
    constexpr double touching = 1e-9;

    double minX = frame.minX();
    double maxX = frame.maxX();
    double minY = frame.minY();
    double maxY = frame.maxY();
    if (left && minX <= safe.minX() + touching) {
      minX = std::min(minX, safe.minX() - beyondSafeArea_.leading);
    }
    if (right && maxX >= safe.maxX() - touching) {
      maxX = std::max(maxX, safe.maxX() + beyondSafeArea_.trailing);
    }
    if (top && minY <= safe.minY() + touching) {
      minY = std::min(minY, safe.minY() - beyondSafeArea_.top);
    }
    if (bottom && maxY >= safe.maxY() - touching) {
      maxY = std::max(maxY, safe.maxY() + beyondSafeArea_.bottom);
    }
    return Rect{Point{minX, minY}, Size{maxX - minX, maxY - minY}};
  }

  text::TextMeasurer& measurer_;
  std::optional<Rect> safeArea_;
  foundation::EdgeInsets beyondSafeArea_;
  std::map<CacheKey, Size> sizes_;
};

}  // namespace

LaidOutNode layOut(const ui::ResolvedNode& root, foundation::Rect bounds,
                   text::TextMeasurer& measurer, const LayoutOptions& options) {
  Engine engine(measurer, bounds, options.safeAreaInsets);
  const Proposal proposal{bounds.width(), bounds.height()};
  const Size size = engine.size(root, proposal, StackContext::none);
  const Rect frame{Point{bounds.minX() + (bounds.width() - size.width) / 2,
                         bounds.minY() + (bounds.height() - size.height) / 2},
                   size};
  return engine.place(root, proposal, frame, StackContext::none);
}

foundation::Size sizeThatFits(const ui::ResolvedNode& node, std::optional<double> width,
                              std::optional<double> height, text::TextMeasurer& measurer) {
  Engine engine(measurer, std::nullopt, {});
  return engine.size(node, Proposal{width, height}, StackContext::none);
}

const LaidOutNode* findNode(const LaidOutNode& root, int id) {
  if (root.id == id) return &root;
  for (const auto& child : root.children) {
    if (const LaidOutNode* found = findNode(child, id)) return found;
  }
  return nullptr;
}

}  // namespace layout
