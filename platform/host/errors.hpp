#pragma once

#include <stdexcept>
#include <string>

namespace host {

// Bad usage: an unknown name or an unreadable value on the command line (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request that could not be carried out (exit status 1).
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
