#pragma once

// PNG images encoded and written on a few threads: once drawn, an image needs nothing of the
// process's world, and encoding (deflating a megabyte or two of pixels) and the atomic write
// (fsync) take most of its time.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"

namespace host {

struct ImageJob {
  const render::DisplayList* drawing = nullptr;  // outlives the call
  foundation::Size size;                         // points
  double scale = 3;
  std::filesystem::path file;  // empty: encoded only
  std::string png;             // the bytes, once written
};

// Encodes every job and writes the files that have a path, reporting each written file on
// `progress` as "[n/N] name", N counting `filesAfter` more that the caller writes next; rethrows
// the first failure once all have stopped. Three threads at most: each adds its text engine and
// an image's pixels, about 3 MiB of peak memory.
void writeImages(std::vector<ImageJob>& jobs, std::ostream& progress, std::size_t filesAfter = 0);

}  // namespace host
