/*
 * Records drawing operations and plays them back. Appending keeps a count of open clips, so a list
 * may end with clips open but a close must follow its open; playback visits the operations in
 * order and hands each to the receiver method for its type.
 */
#include "platform/render/display_list.hpp"

#include <string>

#include "platform/foundation/broken_invariant.hpp"

namespace render {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void DisplayList::append(Operation operation) {
  if (std::holds_alternative<PushClipRoundedRect>(operation)) {
    ++openClips_;
  } else if (std::holds_alternative<PopClip>(operation)) {
    // Tested before the push, so the message gives the index the operation would have taken.
    if (openClips_ == 0)
      foundation::brokenInvariant("PopClip at operation " + std::to_string(operations_.size()) +
                                  " has no PushClipRoundedRect to close");
    --openClips_;
  }
  operations_.push_back(std::move(operation));
}

DisplayListReceiver::~DisplayListReceiver() = default;

void play(const DisplayList& list, DisplayListReceiver& receiver) {
  // One lambda per alternative: a type added to Operation without a case here fails to compile.
  const Overloaded dispatch{
      [&](const FillRect& op) { receiver.fillRect(op); },
      [&](const FillRoundedRect& op) { receiver.fillRoundedRect(op); },
      [&](const FillEllipse& op) { receiver.fillEllipse(op); },
      [&](const DrawText& op) { receiver.drawText(op); },
      [&](const PushClipRoundedRect& op) { receiver.pushClipRoundedRect(op); },
      [&](const PopClip& op) { receiver.popClip(op); },
  };
  for (const Operation& operation : list.operations()) std::visit(dispatch, operation);
}

}  // namespace render
