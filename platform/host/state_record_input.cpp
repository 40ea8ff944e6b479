/*
 * Reads a state record whole, as raw bytes, under a size cap; the file reader checks the path and
 * then hands its stream to the same bounded reader.
 */
#include "platform/host/state_record_input.hpp"

#include <fstream>

#include "platform/host/errors.hpp"

namespace host {

std::string readStateRecord(std::istream& in, const std::string& shown) {
  // The spare byte tells a record of exactly the limit, which is accepted, from a longer one,
  // without reading the rest.
  std::string bytes(maximumStateRecordSize + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > maximumStateRecordSize) {
    throw RequestError(shown + " is larger than a state record can be (1 MiB)");
  }
  return bytes;
}

std::string readStateRecordFile(const std::filesystem::path& file) {
  std::error_code error;
  // With the error_code overload a missing path comes out false instead of throwing a filesystem
  // error.
  if (!std::filesystem::is_regular_file(file, error)) {
    throw RequestError(file.string() + " is not a readable file");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RequestError("cannot open " + file.string());
  return readStateRecord(in, file.string());
}

}  // namespace host
