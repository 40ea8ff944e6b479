#pragma once

#include <stdexcept>
#include <string>

namespace host {

// Input a request cannot take: a name nothing knows, a value that does not read, a file of the
// wrong kind. It says what is wrong in no interface's words; whoever took the value from a person
// says where it came from (the command line names its option).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request that could not be carried out although its input reads: a file that cannot be read
// or written, a presentation the device does not show, a record that does not decode.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
