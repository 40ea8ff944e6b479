#include "platform/host/gallery.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/foundation/clock.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/atomic_file.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/gallery_page.hpp"
#include "platform/host/surface.hpp"
#include "platform/host/surface_findings.hpp"

namespace host {
namespace {

// Something to draw: where it goes on the page, a file name, a caption, and how to draw it.
struct Job {
  std::size_t section;
  std::size_t group;
  std::string file;
  std::string caption;
  GalleryBackdrop backdrop;
  std::function<Surface()> draw;
};

// A name safe as part of a file name: letters, digits and '-' kept, the rest '-'.
std::string fileSafe(std::string_view name) {
  std::string safe;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    safe += plain ? c : '-';
  }
  return safe.empty() ? "store" : safe;
}

std::string elapsedLabel(double seconds) {
  const int minutes = static_cast<int>(seconds / 60);
  std::ostringstream label;
  label << minutes / 60 << "h" << (minutes % 60 < 10 ? "0" : "") << minutes % 60 << "m";
  return label.str();
}

}  // namespace

std::filesystem::path writeGallery(const std::vector<widgetkit::WidgetDescription>& widgets,
                                   const HostWorld& world, const std::filesystem::path& out,
                                   const std::optional<std::filesystem::path>& scenarios) {
  std::error_code made;
  if (std::filesystem::exists(out, made) && !std::filesystem::is_directory(out, made)) {
    throw UsageError("--out: " + out.string() + " is not a folder");
  }
  requireAddressSpace(galleryAddressSpace, "draw the gallery");
  std::filesystem::create_directories(out, made);
  if (made) throw RequestError("cannot make the folder " + out.string() + ": " + made.message());

  // The stores to draw the home widget for: the world's own, then each scenario by name.
  std::vector<std::pair<std::string, std::filesystem::path>> stores{
      {"current store", world.containersRoot}};
  if (scenarios) {
    std::error_code error;
    if (!std::filesystem::is_directory(*scenarios, error)) {
      throw UsageError("--scenarios: " + scenarios->string() + " is not a folder");
    }
    std::vector<std::filesystem::path> folders;
    for (const auto& item : std::filesystem::directory_iterator(*scenarios)) {
      if (item.is_directory()) folders.push_back(item.path());
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) stores.emplace_back(folder.filename().string(), folder);
  }

  std::vector<GallerySection> sections;
  std::vector<Job> jobs;
  const auto* home = [&]() -> const widgetkit::StaticWidgetDescription* {
    for (const auto& widget : widgets) {
      if (const auto* found = std::get_if<widgetkit::StaticWidgetDescription>(&widget))
        return found;
    }
    return nullptr;
  }();
  const auto* activity = [&]() -> const widgetkit::ActivityWidgetDescription* {
    for (const auto& widget : widgets) {
      if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&widget))
        return found;
    }
    return nullptr;
  }();

  constexpr std::array schemes{ui::ColorScheme::light, ui::ColorScheme::dark};
  constexpr std::array versions{foundation::OperatingSystemVersion{16, 4, 0},
                                foundation::OperatingSystemVersion{17, 0, 0}};

  if (home != nullptr) {
    for (const auto& [storeName, root] : stores) {
      sections.push_back({"Home widget: " + storeName, {}});
      const std::size_t section = sections.size() - 1;
      for (const ui::WidgetFamily family : home->supportedFamilies) {
        sections[section].groups.push_back({std::string(ui::nameOf(family)), {}});
        const std::size_t group = sections[section].groups.size() - 1;
        for (const ui::ColorScheme scheme : schemes) {
          for (const auto& version : versions) {
            HostWorld variant = world;
            variant.containersRoot = root;
            variant.colorScheme = scheme;
            variant.systemVersion = version;
            const std::string schemeName = scheme == ui::ColorScheme::dark ? "dark" : "light";
            const std::string familyName(ui::nameOf(family));
            jobs.push_back({section, group,
                            "widget-" + fileSafe(storeName) + "-" + familyName + "-" + schemeName +
                                "-" + version.string() + ".png",
                            schemeName + ", system " + version.string(),
                            scheme == ui::ColorScheme::dark ? GalleryBackdrop::homeScreenDark
                                                            : GalleryBackdrop::homeScreenLight,
                            [variant, family, home] {
                              variant.install();
                              const foundation::Size size =
                                  variant.device->widgetSize(family).value_or(foundation::Size{});
                              widgetkit::ErasedTimeline timeline = home->timeline(
                                  {.family = family, .isPreview = false, .displaySize = size});
                              if (timeline.entries.empty())
                                throw RequestError("the provider's timeline has no entry");
                              return drawWidget(timeline.entries.front(), family, variant);
                            }});
          }
        }
      }
    }
  }

  if (activity != nullptr && activity->stateRecordAt) {
    world.install();
    const foundation::Date now = foundation::Clock::now();
    constexpr std::array elapsedTimes{0.0, 3720.0, 8.5 * 3600, 21 * 3600.0};
    constexpr std::array presentations{
        ActivityPresentation::lockScreen, ActivityPresentation::expanded,
        ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
        ActivityPresentation::minimal};
    // The lock screen in a section of its own, the island's forms together in another.
    std::optional<std::size_t> islandSection;
    for (const ActivityPresentation presentation : presentations) {
      if (presentation != ActivityPresentation::lockScreen && !world.device->dynamicIsland)
        continue;
      std::size_t section = 0;
      if (presentation == ActivityPresentation::lockScreen) {
        sections.push_back({"Live Activity: lock screen", {}});
        section = sections.size() - 1;
        sections[section].groups.push_back({"", {}});
      } else {
        if (!islandSection) {
          sections.push_back({"Live Activity: Dynamic Island", {}});
          islandSection = sections.size() - 1;
        }
        section = *islandSection;
        sections[section].groups.push_back({std::string(nameOf(presentation)), {}});
      }
      const std::size_t group = sections[section].groups.size() - 1;
      for (const double elapsed : elapsedTimes) {
        const std::string record = activity->stateRecordAt(now.addingTimeInterval(-elapsed));
        for (const ui::ColorScheme scheme : schemes) {
          HostWorld variant = world;
          variant.colorScheme = scheme;
          const std::string schemeName = scheme == ui::ColorScheme::dark ? "dark" : "light";
          jobs.push_back({section, group,
                          "activity-" + std::string(nameOf(presentation)) + "-" +
                              elapsedLabel(elapsed) + "-" + schemeName + ".png",
                          elapsedLabel(elapsed) + " at work, " + schemeName,
                          GalleryBackdrop::asDrawn, [variant, activity, record, presentation] {
                            variant.install();
                            return drawActivity(activity->presentations(record), presentation,
                                                variant);
                          }});
        }
      }
    }
  }

  // Drawing sets the process's world for each variant, so it runs here, in order. Encoding and
  // writing need nothing of it and take most of an image's time (zlib on 1-2 MB of pixels, then
  // fsync), so a few threads share them: the gallery of the examples went from 9.7 to 4.2 ms an
  // image with three. Each thread adds its text engine and one image's pixels, about 3 MiB of
  // peak memory (36 MiB in all), so no more than three. Only what encoding reads is kept of each
  // drawn surface.
  std::vector<Surface> surfaces;
  surfaces.reserve(jobs.size());
  std::vector<foundation::Size> sizes;
  std::vector<std::vector<std::pair<std::string, std::string>>> findings;
  for (const Job& job : jobs) {
    Surface drawn = job.draw();
    sizes.push_back(drawn.size);
    findings.emplace_back();
    for (const SurfaceFinding& finding : surfaceFindings(drawn)) {
      findings.back().emplace_back(finding.code, finding.message);
    }
    Surface kept;
    kept.size = drawn.size;
    kept.drawing = std::move(drawn.drawing);
    surfaces.push_back(std::move(kept));
  }
  world.install();

  std::atomic<std::size_t> next = 0;
  std::mutex progress;
  std::size_t done = 0;
  std::vector<std::exception_ptr> failures(jobs.size());
  const auto writeImages = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        writeFileAtomically(out / jobs[i].file, encode(surfaces[i], ImageFormat::png));
        surfaces[i] = Surface{};
        const std::lock_guard lock(progress);
        std::cerr << "[" << ++done << "/" << jobs.size() << "] " << jobs[i].file << "\n";
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  constexpr unsigned kMostWriters = 3;
  const unsigned writers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWriters);
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < writers; ++t) threads.emplace_back(writeImages);
  writeImages();
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    sections[job.section].groups[job.group].pictures.push_back(
        {job.file, job.caption, sizes[i], job.backdrop, std::move(findings[i])});
  }

  GalleryPage page;
  page.subtitle = std::string(world.device->name) + ", " + world.effectiveLocale().identifier() +
                  ", " + world.effectiveTimeZone().identifier() + ", " +
                  foundation::Clock::now().iso8601String();
  page.sections = std::move(sections);
  const std::filesystem::path index = out / "index.html";
  writeFileAtomically(index, galleryPageHtml(page));
  return index;
}

}  // namespace host
