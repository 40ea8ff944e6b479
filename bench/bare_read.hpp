#pragma once

// The baseline under every store read: one open, fstat, read and close of the file, as the store
// reader itself does it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

inline void bareFileRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  ::fstat(fd, &status);
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
  ::close(fd);
  benchmark::DoNotOptimize(bytes.data());
}
