#pragma once

#include <filesystem>
#include <string_view>

namespace host {

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a reader
// sees the old file or the whole new one, never a part. Throws std::runtime_error naming the path.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace host
