#pragma once

// A provider answers snapshot and timeline requests through a completion that it must call exactly
// once, before it returns. The host's side of that contract: a completion whose result is taken as
// soon as the request returns, and any other use of it (no call, a second call, a call after the
// request returned) is a broken invariant of the widget.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/broken_invariant.hpp"

namespace widgetkit {

template <class T>
using Completion = std::function<void(T)>;

namespace detail {

enum class CompletionFault { notCalled, calledTwice, calledAfterReturn };

std::string completionFaultMessage(std::string_view kind, std::string_view operation,
                                   CompletionFault fault);

// Runs `request` with a completion and returns the one value it was given.
template <class T, class Request>
T resultOfCompletion(std::string_view kind, std::string_view operation, Request&& request) {
  struct State {
    std::mutex mutex;
    std::optional<T> result;
    bool returned = false;
  };
  // Shared with the completion so that a late call, after this frame is gone, is still caught.
  auto state = std::make_shared<State>();
  std::forward<Request>(request)(
      Completion<T>([state, kind = std::string(kind), operation = std::string(operation)](T value) {
        std::lock_guard lock(state->mutex);
        if (state->returned) {
          foundation::brokenInvariant(
              completionFaultMessage(kind, operation, CompletionFault::calledAfterReturn));
        }
        if (state->result) {
          foundation::brokenInvariant(
              completionFaultMessage(kind, operation, CompletionFault::calledTwice));
        }
        state->result.emplace(std::move(value));
      }));
  std::lock_guard lock(state->mutex);
  state->returned = true;
  if (!state->result) {
    foundation::brokenInvariant(
        completionFaultMessage(kind, operation, CompletionFault::notCalled));
  }
  return std::move(*state->result);
}

}  // namespace detail
}  // namespace widgetkit
