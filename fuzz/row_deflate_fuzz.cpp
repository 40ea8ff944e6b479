// The bytes, cut into rows of a width the input chooses and handed over in pieces it chooses too,
// are deflated and inflated again by zlib: the stream must be one zlib reads to exactly the bytes.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/cairo/row_deflate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The first two bytes choose the row (1 to 65,536 bytes, so that rows out of the window's reach
  // come up too), the next two the pieces (1 to 65,536 bytes).
  const std::size_t rowBytes = (std::size_t{data[0]} << 8 | data[1]) + 1;
  const std::size_t piece = (std::size_t{data[2]} << 8 | data[3]) + 1;
  const unsigned char* bytes = data + 4;
  const std::size_t length = size - 4;

  std::string stream;
  render::RowDeflater deflater(rowBytes, stream);
  for (std::size_t at = 0; at < length; at += piece) {
    deflater.add(bytes + at, std::min(piece, length - at));
  }
  deflater.finish();

  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) std::abort();
  std::vector<unsigned char> back(length + 1);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = back.data();
  z.avail_out = static_cast<uInt>(back.size());
  const int status = inflate(&z, Z_FINISH);
  const bool whole = status == Z_STREAM_END && z.avail_in == 0 && z.total_out == length;
  inflateEnd(&z);
  if (!whole || !std::equal(bytes, bytes + length, back.begin())) std::abort();
  return 0;
}
