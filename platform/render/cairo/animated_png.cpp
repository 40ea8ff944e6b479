/*
 * Splits each input PNG into its chunks and writes them out again as one file: the first frame
 * keeps its header and image data as an ordinary PNG, and later frames' image data goes into fdAT
 * chunks. The chunks are views into the caller's strings, so nothing is copied until it is
 * appended to the output. A single sequence counter runs through the fcTL and fdAT chunks, which
 * makes the order of the appends part of the format.
 */
#include "platform/render/cairo/animated_png.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace render {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// Both views point into the frame's string and are valid only while that string is alive and
// unchanged.
struct Chunk {
  std::string_view type;
  std::string_view data;
};

// Big-endian: bytes 00 00 01 2C read as 300. The cast through unsigned char stops bytes from 0x80
// up being sign-extended over the higher ones. The caller makes sure that four bytes are there.
std::uint32_t readWord(std::string_view bytes, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

void appendWord(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void appendShort(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

// The checksum covers the type and the data, which may come from two places (fdAT's sequence
// number before a copied IDAT's data).
void appendChunk(std::string& out, std::string_view type, std::string_view head,
                 std::string_view data = {}) {
  // The length leaves out the type: a 4-byte sequence number before 100 bytes of data gives 104.
  appendWord(out, static_cast<std::uint32_t>(head.size() + data.size()));
  const std::size_t checked = out.size();
  out += type;
  out += head;
  out += data;
  // Taken only after the appends, since they may move the string's storage.
  const auto* start = reinterpret_cast<const Bytef*>(out.data() + checked);
  appendWord(out,
             static_cast<std::uint32_t>(crc32(0, start, static_cast<uInt>(out.size() - checked))));
}

// The chunks of a PNG file up to IEND; the checksums are left to the reader that made them.
std::vector<Chunk> chunksOf(std::string_view file, std::size_t frame) {
  const auto bad = [&](const std::string& why) {
    return std::invalid_argument("animated PNG: frame " + std::to_string(frame) + " " + why);
  };
  if (file.substr(0, kSignature.size()) != kSignature) throw bad("is not a PNG file");
  std::vector<Chunk> chunks;
  for (std::size_t at = kSignature.size();;) {
    // The smallest chunk is 12 bytes: length, type and checksum. `at` never passes the end of the
    // file, so the subtraction cannot wrap.
    if (file.size() - at < 12) throw bad("ends inside a chunk");
    const std::uint32_t length = readWord(file, at);
    // Compared with the room left, not added to `at`, so a huge length cannot overflow.
    if (length > file.size() - at - 12) throw bad("ends inside a chunk");
    const Chunk chunk{file.substr(at + 4, 4), file.substr(at + 8, length)};
    // Callers rely on this: the result has a first chunk, and its data has all 13 header bytes.
    if (chunks.empty() && (chunk.type != "IHDR" || chunk.data.size() != 13)) {
      throw bad("does not begin with its header");
    }
    if (chunk.type == "IEND") return chunks;
    chunks.push_back(chunk);
    at += 12 + std::size_t{length};
  }
}

}  // namespace

std::string animatedPng(const std::vector<std::string>& framePngs, double frameSeconds) {
  if (framePngs.empty()) throw std::invalid_argument("animated PNG: no frame");
  // Clamped before the cast, because converting a double outside the target's range is undefined.
  // 0.04 s gives 40.
  const auto milliseconds =
      static_cast<std::uint16_t>(std::clamp(std::round(frameSeconds * 1000), 0.0, 65535.0));

  std::string out(kSignature);
  std::uint32_t sequence = 0;
  std::string_view canvas;  // the first frame's header
  for (std::size_t index = 0; index < framePngs.size(); ++index) {
    const std::vector<Chunk> chunks = chunksOf(framePngs[index], index);
    const std::string_view header = chunks.front().data;
    const std::uint32_t width = readWord(header, 0);
    const std::uint32_t height = readWord(header, 4);
    const auto bad = [&](const std::string& why) {
      return std::invalid_argument("animated PNG: frame " + std::to_string(index) + " " + why);
    };
    // Bit depth, colour type, compression, filter and interlace: one set for every frame.
    if (header[9] == 3) throw bad("is paletted");
    if (header[12] != 0) throw bad("is interlaced");
    if (index == 0) {
      // Still valid in later rounds: it views the first frame's string, not this round's chunk
      // list.
      canvas = header;
      appendChunk(out, "IHDR", header);
      std::string control;
      appendWord(control, static_cast<std::uint32_t>(framePngs.size()));
      appendWord(control, 0);  // plays: forever
      appendChunk(out, "acTL", control);
    } else if (header.substr(8) != canvas.substr(8)) {
      // The comparison starts at byte 8, after width and height, because a later frame may be
      // smaller.
      throw bad("differs from the first in bit depth or colour type");
    } else if (width > readWord(canvas, 0) || height > readWord(canvas, 4)) {
      throw bad("is larger than the first");
    }

    std::string control;
    // With three frames of one IDAT each, the fcTL chunks get 0, 1 and 3 and the fdAT chunks 2 and
    // 4; the first frame's IDAT takes no number.
    appendWord(control, sequence++);
    appendWord(control, width);
    appendWord(control, height);
    appendWord(control, 0);  // x offset
    appendWord(control, 0);  // y offset
    appendShort(control, milliseconds);
    // The delay is a fraction of a second, milliseconds over 1000.
    appendShort(control, 1000);
    control += '\x01';  // dispose: clear the frame's area to transparent before the next
    control += '\x00';  // blend: the frame replaces what is under it
    appendChunk(out, "fcTL", control);
    for (const Chunk& chunk : chunks) {
      // Other chunks of the frame, such as text or colour information, are dropped.
      if (chunk.type != "IDAT") continue;
      if (index == 0) {
        appendChunk(out, "IDAT", chunk.data);
      } else {
        std::string number;
        appendWord(number, sequence++);
        appendChunk(out, "fdAT", number, chunk.data);
      }
    }
  }
  appendChunk(out, "IEND", {});
  return out;
}

}  // namespace render
