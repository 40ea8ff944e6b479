#pragma once

#include <filesystem>
#include <string_view>

namespace host {

// How far a file must be written before it takes its name. A file the user keeps (a reference, a
// state file, a store) is on the disk first, so that a crash leaves the old file or the new one;
// a file any run makes again (a gallery's or a report's pictures, a sweep's frames) is named as
// soon as every reader sees it whole: flushing each to the disk was nine tenths of writing it
// (0.56 ms of CPU a 40 KB file against 0.06, ext4) and a third of a gallery's CPU time.
enum class Keeping { durable, remade };

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a reader
// sees the old file or the whole new one, never a part. Throws std::runtime_error naming the path.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Keeping keeping = Keeping::durable);

}  // namespace host
