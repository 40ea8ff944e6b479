/*
 * Draws a suite's snapshots to PNG files in parallel, then writes an index.html that shows them by
 * section and group. The parallel part leaves each snapshot's size and findings in a slot of its
 * own, and the page is built afterwards on the calling thread from those slots, in suite order.
 */
#include "platform/host/gallery.hpp"

#include <iostream>
#include <mutex>

#include "platform/host/address_space.hpp"
#include "platform/host/atomic_file.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/gallery_page.hpp"
#include "platform/host/parallel_runs.hpp"
#include "platform/host/surface.hpp"
#include "platform/host/surface_findings.hpp"

namespace host {
namespace {

// Only home screen snapshots get a backdrop, chosen by their own world's colour scheme; other
// kinds are shown as drawn.
GalleryBackdrop backdropOf(const Snapshot& snapshot) {
  if (snapshot.kind != SnapshotKind::home) return GalleryBackdrop::asDrawn;
  return snapshot.world.colorScheme == ui::ColorScheme::dark ? GalleryBackdrop::homeScreenDark
                                                             : GalleryBackdrop::homeScreenLight;
}

}  // namespace

std::filesystem::path writeGallery(const Suite& suite, const std::filesystem::path& out) {
  std::error_code made;
  if (std::filesystem::exists(out, made) && !std::filesystem::is_directory(out, made)) {
    throw UsageError("--out: " + out.string() + " is not a folder");
  }
  requireAddressSpace(galleryAddressSpace, "draw the gallery");
  std::filesystem::create_directories(out, made);
  if (made) throw RequestError("cannot make the folder " + out.string() + ": " + made.message());

  // Each snapshot draws in its own world, so drawing, encoding (zlib on 1-2 MB of pixels) and
  // writing (fsync) all run on every thread; only a snapshot's size and findings outlive its turn.
  std::mutex progress;
  std::size_t done = 0;
  const std::size_t count = suite.snapshots.size();
  // Sized up front so that each thread writes only element i: nothing reallocates, and the slots
  // need no lock.
  std::vector<foundation::Size> sizes(count);
  std::vector<std::vector<std::pair<std::string, std::string>>> findings(count);
  runInParallel(count, drawingThreads(), [&](std::size_t i) {
    const Snapshot& snapshot = suite.snapshots[i];
    // The page builds this name again for its pictures, so the two must stay the same. Names must
    // also be unique within a suite, or one picture replaces another.
    const std::string file = snapshot.name + ".png";
    const Surface surface = drawSnapshot(snapshot);
    sizes[i] = surface.size;
    for (const SurfaceFinding& finding : surfaceFindings(surface)) {
      findings[i].emplace_back(finding.code, finding.message);
    }
    writeFileAtomically(out / file, encode(surface, ImageFormat::png));
    // Guards only the counter and the progress line, so lines appear in order of completion, not
    // suite order.
    const std::lock_guard lock(progress);
    std::cerr << "[" << ++done << "/" << count << "] " << file << "\n";
  });

  GalleryPage page;
  page.subtitle = suite.description;
  for (std::size_t i = 0; i < count; ++i) {
    const Snapshot& snapshot = suite.snapshots[i];
    // Compared with the last section only, so snapshots of one section must be adjacent: titles A,
    // A, B, A make three sections. Groups work the same way within a section, and a new section
    // starts with none.
    if (page.sections.empty() || page.sections.back().title != snapshot.section) {
      page.sections.push_back({snapshot.section, {}});
    }
    auto& groups = page.sections.back().groups;
    if (groups.empty() || groups.back().title != snapshot.group) {
      groups.push_back({snapshot.group, {}});
    }
    groups.back().pictures.push_back({snapshot.name + ".png", snapshot.caption, sizes[i],
                                      backdropOf(snapshot), std::move(findings[i])});
  }
  const std::filesystem::path index = out / "index.html";
  writeFileAtomically(index, galleryPageHtml(page));
  return index;
}

std::filesystem::path writeGallery(const std::vector<widgetkit::WidgetDescription>& widgets,
                                   const HostWorld& world, const std::filesystem::path& out,
                                   const std::optional<std::filesystem::path>& scenarios) {
  // The temporary suite lives until the inner call returns, so the drawing threads can refer to
  // its snapshots.
  return writeGallery(makeSuite(widgets, world, scenarios), out);
}

}  // namespace host
