/*
 * Builds the one-sentence report that resultOfCompletion raises when a provider misuses its
 * completion: the widget kind, the operation, the fault's own wording, then the rule.
 */
#include "platform/widgetkit/completion.hpp"

namespace widgetkit::detail {

std::string completionFaultMessage(std::string_view kind, std::string_view operation,
                                   CompletionFault fault) {
  std::string message = "the provider of widget \"";
  message += kind;
  message += "\": ";
  message += operation;
  // With no default label, compilers that check enum switches can flag a new fault left without
  // wording.
  switch (fault) {
    case CompletionFault::notCalled:
      message += " returned without calling its completion";
      break;
    case CompletionFault::calledTwice:
      message += " called its completion a second time";
      break;
    case CompletionFault::calledAfterReturn:
      message += " called its completion after it had returned";
      break;
  }
  message += "; a provider must call its completion exactly once, before returning";
  return message;
}

}  // namespace widgetkit::detail
