// The gallery of the examples (every scenario store, every Live Activity presentation, both
// schemes and both system versions) as the `gallery` command writes it, per image. Beside it, in
// the same run, the same images as blanks: each at its size, through the same encoder and the same
// atomic file write. Both write to a fresh folder under the system's temporary folder, so the
// figures include that file system's fsync.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/output/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";

const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const std::vector<widgetkit::WidgetDescription> all =
      toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

host::HostWorld world() {
  host::HostWorld made;
  made.containersRoot = kExamples / "containers";
  made.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  made.locale = foundation::Locale::fromIdentifier("ar");
  made.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  made.stringTable = ui::loadStringTable(host::stringsBundle(), "ar");
  return made;
}

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "gallery-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Points from a PNG's header (pixels at the host's scale).
foundation::Size pointSizeOf(const fs::path& png) {
  std::ifstream in(png, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const auto word = [&](int at) {
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
           (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
  };
  return {word(16) / host::deviceScale, word(20) / host::deviceScale};
}

// The images one gallery writes, by name and size.
struct Image {
  std::string file;
  foundation::Size size;
};

const std::vector<Image>& galleryImages() {
  static const std::vector<Image> images = [] {
    const Scratch scratch;
    std::streambuf* progress = std::cerr.rdbuf(nullptr);
    host::writeGallery(widgets(), world(), scratch.path(), kExamples / "scenarios");
    std::cerr.rdbuf(progress);
    std::vector<Image> found;
    for (const auto& item : fs::directory_iterator(scratch.path())) {
      if (item.path().extension() == ".png")
        found.push_back({item.path().filename().string(), pointSizeOf(item.path())});
    }
    return found;
  }();
  return images;
}

// Seconds per image, by the clock: the gallery writes on several threads.
benchmark::Counter perImage() {
  return benchmark::Counter(
      static_cast<double>(galleryImages().size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Gallery(benchmark::State& state) {
  const host::HostWorld w = world();
  const Scratch scratch;
  state.SetLabel(std::to_string(galleryImages().size()) + " images and index.html");
  std::streambuf* progress = std::cerr.rdbuf(nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        host::writeGallery(widgets(), w, scratch.path(), kExamples / "scenarios"));
  }
  std::cerr.rdbuf(progress);
  state.counters["per_image"] = perImage();
}
BENCHMARK(BM_Gallery)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_BlankGalleryImages(benchmark::State& state) {
  const Scratch scratch;
  std::vector<host::Surface> blanks;
  for (const Image& image : galleryImages()) {
    host::Surface blank;
    blank.size = image.size;
    blanks.push_back(std::move(blank));
  }
  state.SetLabel(std::to_string(blanks.size()) + " blank images");
  for (auto _ : state) {
    for (std::size_t i = 0; i < blanks.size(); ++i) {
      host::writeFileAtomically(scratch.path() / galleryImages()[i].file,
                                host::encode(blanks[i], host::ImageFormat::png));
    }
  }
  state.counters["per_image"] = perImage();
}
BENCHMARK(BM_BlankGalleryImages)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
