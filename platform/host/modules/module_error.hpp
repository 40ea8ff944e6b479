#pragma once

// Both sides of a module's table: the module runs an engine's call and keeps what it throws; the
// executable throws it again on its own side.

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/host/modules/module_interface.hpp"
#include "platform/text/font_faces.hpp"

namespace host {

// Inside a module: the call's result, or a default value with `error` set. Nothing escapes: an
// error that cannot even be kept ends the process, as any exception leaving noexcept does.
template <class Call>
auto guarded(ModuleError& error, Call&& call) noexcept -> std::invoke_result_t<Call> {
  using Result = std::invoke_result_t<Call>;
  error = {};
  try {
    return std::forward<Call>(call)();
  } catch (const text::FontError& caught) {
    error = {ModuleError::Kind::fontError, caught.what()};
  } catch (const std::invalid_argument& caught) {
    error = {ModuleError::Kind::invalidArgument, caught.what()};
  } catch (const std::exception& caught) {
    error = {ModuleError::Kind::runtimeError, caught.what()};
  } catch (...) {
    error = {ModuleError::Kind::runtimeError, "unknown error"};
  }
  return Result{};
}

// In the executable: throws what the module caught, if anything.
void rethrow(const ModuleError& error);

// In the executable: calls a function of a module's table, whose last parameter is the error it
// sets, and throws that error again here.
template <class Function, class... Arguments>
auto callModule(Function function, Arguments&&... arguments) {
  ModuleError error;
  auto result = function(std::forward<Arguments>(arguments)..., error);
  rethrow(error);
  return result;
}

inline void rethrow(const ModuleError& error) {
  switch (error.kind) {
    case ModuleError::Kind::none:
      return;
    case ModuleError::Kind::invalidArgument:
      throw std::invalid_argument(error.message);
    case ModuleError::Kind::fontError:
      throw text::FontError(error.message);
    case ModuleError::Kind::runtimeError:
      throw std::runtime_error(error.message);
  }
  throw std::runtime_error(error.message);
}

}  // namespace host
