/*
 * Draws a suite's snapshots to PNG files on several threads, then joins strips and builds the
 * contact sheet on the calling thread. The parallel pass leaves its results in vectors indexed by
 * snapshot, which the two later passes read in suite order, so the page doesn't depend on which
 * thread finished first. Strip frames stay in memory until their sheets are drawn. The page is
 * written last, and an exception from the drawing pass leaves before it.
 */
#include "workbench/gate/gallery.hpp"

#include <iostream>
#include <map>
#include <mutex>

#include "platform/host/errors.hpp"
#include "platform/host/surface.hpp"
#include "workbench/diagnostics/surface_findings.hpp"
#include "workbench/gate/gallery_page.hpp"
#include "workbench/gate/parallel_runs.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/time/strip.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

// Only home widgets get a wallpaper, chosen by the colour scheme of the snapshot's own world.
GalleryBackdrop backdropOf(const Snapshot& snapshot) {
  if (snapshot.kind != SnapshotKind::home) return GalleryBackdrop::asDrawn;
  return snapshot.world.colorScheme == ui::ColorScheme::dark ? GalleryBackdrop::homeScreenDark
                                                             : GalleryBackdrop::homeScreenLight;
}

}  // namespace

std::filesystem::path writeGallery(const Suite& suite, const std::filesystem::path& out) {
  std::error_code made;
  std::filesystem::create_directories(out, made);
  if (made) throw RequestError("cannot make the folder " + out.string() + ": " + made.message());

  // Each snapshot draws in its own world, so drawing, encoding (deflating 1-2 MB of pixels) and
  // writing (fsync) all run on every thread; only a snapshot's size and findings outlive its turn.
  std::mutex progress;
  // Guarded by the mutex above. The vectors below need no lock: they are sized beforehand and each
  // call writes only its own index.
  std::size_t done = 0;
  const std::size_t count = suite.snapshots.size();
  std::vector<foundation::Size> sizes(count);
  std::vector<std::vector<GalleryFinding>> findings(count);
  std::vector<Surface> stripFrames(count);  // kept only for the frames of a strip
  runInParallel(count, drawingThreads(), [&](std::size_t i) {
    const Snapshot& snapshot = suite.snapshots[i];
    const std::string file = snapshot.name + ".png";
    Surface surface = drawSnapshot(snapshot);
    sizes[i] = surface.size;
    for (const SurfaceFinding& finding : surfaceFindings(surface)) {
      findings[i].push_back({widgetkit::nameOf(finding.severity), finding.code, finding.message});
    }
    writeFileAtomically(out / file, encode(surface, ImageFormat::png), Keeping::remade);
    // The surface is given away here, so its size, findings and encoding have to be taken first.
    if (!snapshot.strip.empty()) stripFrames[i] = std::move(surface);
    // Taken after the slow work, so threads wait for each other only to count and print.
    const std::lock_guard lock(progress);
    // Written whole: the standard error writes each piece of a line on its own.
    std::cerr << "[" + std::to_string(++done) + "/" + std::to_string(count) + "] " + file + "\n";
  });

  // A strip's frames side by side, misfits outlined, shown after its last frame.
  std::map<std::size_t, GalleryPicture> strips;  // by the index of a strip's last frame
  // Walks runs of neighbouring snapshots with the same strip name; an empty name is a run of one
  // and makes no sheet. For names "", "a", "a", "b" the runs are 0, 1 to 2 and 3, and the sheets
  // are stored under 2 and 3.
  for (std::size_t first = 0; first < count;) {
    const std::string& strip = suite.snapshots[first].strip;
    std::size_t end = first + 1;
    while (end < count && !strip.empty() && suite.snapshots[end].strip == strip) ++end;
    if (!strip.empty()) {
      std::vector<StripPicture> pictures;
      std::size_t misfits = 0;
      for (std::size_t i = first; i < end; ++i) {
        const std::string misfit = timerMisfit(stripFrames[i]);
        misfits += misfit.empty() ? 0 : 1;
        // Points into stripFrames, which must not be resized or cleared until the sheet is drawn.
        pictures.push_back({&stripFrames[i],
                            suite.snapshots[i].caption + (misfit.empty() ? "" : ", does not fit"),
                            !misfit.empty()});
      }
      const Surface sheet = stripOf(pictures, 1200);
      writeFileAtomically(out / (strip + ".png"), encode(sheet, ImageFormat::png), Keeping::remade);
      std::cerr << strip << ".png\n";
      strips[end - 1] = {strip + ".png",
                         std::to_string(end - first) + " frames, " +
                             (misfits == 0 ? std::string("every one fits")
                                           : std::to_string(misfits) + " do not fit"),
                         sheet.size,
                         GalleryBackdrop::asDrawn,
                         {}};
    }
    first = end;
  }
  // The sheets are on disk, so the frames' pixels can go before the page is built.
  stripFrames.clear();

  GalleryPage page;
  page.subtitle = suite.description;
  for (std::size_t i = 0; i < count; ++i) {
    const Snapshot& snapshot = suite.snapshots[i];
    // Only the latest section is compared, and likewise the latest group below, so a title that
    // comes back after another one opens a second section: the suite's order shapes the page.
    if (page.sections.empty() || page.sections.back().title != snapshot.section) {
      page.sections.push_back({snapshot.section, {}});
    }
    auto& groups = page.sections.back().groups;
    if (groups.empty() || groups.back().title != snapshot.group) {
      groups.push_back({snapshot.group, {}});
    }
    groups.back().pictures.push_back({snapshot.name + ".png", snapshot.caption, sizes[i],
                                      backdropOf(snapshot), std::move(findings[i])});
    // The sheet joins the group of its strip's last frame, directly after that frame.
    if (const auto strip = strips.find(i); strip != strips.end()) {
      groups.back().pictures.push_back(std::move(strip->second));
    }
  }
  const std::filesystem::path index = out / "index.html";
  writeFileAtomically(index, galleryPageHtml(page), Keeping::remade);
  return index;
}

std::filesystem::path writeGallery(const std::vector<widgetkit::WidgetDescription>& widgets,
                                   const HostWorld& world, const std::filesystem::path& out,
                                   const std::optional<std::filesystem::path>& scenarios) {
  return writeGallery(makeSuite(widgets, world, scenarios), out);
}

}  // namespace host
