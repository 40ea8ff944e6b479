// A file a person named is read only within its bound, and only when it is a regular file: one
// line of ours says why not, in words that follow the file's name.

#include "workbench/time/bounded_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/errors.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(BoundedFile, ReadsUpToItsBoundAndRefusesAByteMore) {
  const fs::path folder =
      fs::temp_directory_path() / ("toval-bounded-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto file = [&](std::size_t size) {
    const fs::path path = folder / ("file-" + std::to_string(size));
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  };
  struct Case {
    const char* label;
    fs::path path;
    std::size_t largest;
    std::optional<std::string> refusal;  // none: the whole file reads
  };
  const Case cases[] = {
      {"empty", file(0), 1000, std::nullopt},
      {"at its bound", file(1 << 20), 1 << 20, std::nullopt},
      {"a byte past a bound of MiB", file((1 << 20) + 1), 1 << 20, "is larger than 1 MiB"},
      {"a byte past a bound of bytes", file(1001), 1000, "is larger than 1000 bytes"},
      {"a FIFO, without waiting for a writer", fifo, 1000, "is not a regular file"},
      {"a device", "/dev/zero", 1000, "is not a regular file"},
      {"a folder", folder, 1000, "is not a regular file"},
      {"missing", folder / "missing", 1000, "cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      const std::string text = boundedFileText(c.path, c.largest);
      EXPECT_FALSE(c.refusal) << "read";
      EXPECT_EQ(text, std::string(fs::file_size(c.path), 'x'));
    } catch (const InputError& error) {
      EXPECT_EQ(c.refusal.value_or("read"), error.what());
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace host
