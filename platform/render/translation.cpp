/*
 * Copies a display list with its geometry shifted by one offset. Each operation is copied, changed
 * in place according to its type and appended to a new list, which leaves the source untouched and
 * counts the open clips afresh.
 */
#include "platform/render/translation.hpp"

#include <type_traits>

namespace render {
namespace {

struct Mover {
  foundation::Point offset;

  foundation::Point operator()(foundation::Point point) const {
    return {point.x + offset.x, point.y + offset.y};
  }
  foundation::Rect operator()(foundation::Rect rect) const {
    // Only the origin moves: a rect at (10, 20) shifted by (3, -2) starts at (13, 18) with its
    // size unchanged.
    return {(*this)(rect.origin), rect.size};
  }
  Paint operator()(Paint paint) const {
    // Gradient ends are absolute points, so they must move with the shape or its colours would
    // shift; a solid paint has no position.
    if (auto* gradient = std::get_if<LinearGradientPaint>(&paint)) {
      gradient->start = (*this)(gradient->start);
      gradient->end = (*this)(gradient->end);
    }
    return paint;
  }
};

}  // namespace

DisplayList translated(const DisplayList& list, foundation::Point offset) {
  const Mover move{offset};
  DisplayList moved;
  for (Operation operation : list.operations()) {
    std::visit(
        [&](auto& op) {
          using Op = std::decay_t<decltype(op)>;
          if constexpr (std::is_same_v<Op, DrawText>) {
            op.frame = move(op.frame);
          } else if constexpr (std::is_same_v<Op, PushClipRoundedRect>) {
            op.rect = move(op.rect);
          } else if constexpr (!std::is_same_v<Op, PopClip>) {
            // The three fills come here; a new operation type lacking a rect or a paint would fail
            // to compile.
            op.rect = move(op.rect);
            op.paint = move(op.paint);
          }
        },
        operation);
    moved.append(std::move(operation));
  }
  return moved;
}

}  // namespace render
