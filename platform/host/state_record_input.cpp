#include "platform/host/state_record_input.hpp"

#include "platform/host/errors.hpp"

namespace host {

std::string readStateRecord(std::istream& in, const std::string& shown) {
  std::string bytes(maximumStateRecordSize + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > maximumStateRecordSize) {
    throw RequestError("--state: " + shown + " is larger than a state record can be (1 MiB)");
  }
  return bytes;
}

}  // namespace host
