// The gallery draws, encodes and writes its snapshots on several threads, each in its own world:
// every image the page shows is written whole, each is the image its world draws when it is the
// process's only world, and under ThreadSanitizer the threads' shared use of the text engine, the
// encoder and the worlds shows no race.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "tests/support/shell_text.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/gate/suite.hpp"

namespace {

namespace fs = std::filesystem;

using toval_test::readFile;

// The world as the whole process's, which a thread without a world of its own reads: a drawing
// that read it instead of its own would then match only the snapshot drawn last.
void setProcessWorld(const host::HostWorld& world) {
  if (world.fixedNow) {
    foundation::Clock::fix(*world.fixedNow);
  } else {
    foundation::Clock::unfix();
  }
  foundation::UserDefaults::setContainersRoot(world.containersRoot);
  if (world.locale) foundation::Locale::setCurrent(*world.locale);
  if (world.timeZone) foundation::TimeZone::setCurrent(*world.timeZone);
  foundation::ProcessInfo::setOperatingSystemVersion(world.systemVersion);
}

TEST(GalleryThreadsTest, EveryImageOnThePageIsWrittenWhole) {
  const fs::path out = fs::temp_directory_path() / ("toval-gallery-" + std::to_string(::getpid()));
  fs::remove_all(out);
  host::HostWorld world;
  world.containersRoot = fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work";
  world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  world.locale = foundation::Locale::fromIdentifier("ar");
  world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");

  std::streambuf* progress = std::cerr.rdbuf(nullptr);
  const fs::path index =
      host::writeGallery(toval::TovalWidgetsBundle{}.body().descriptions(), world, out, {});
  std::cerr.rdbuf(progress);

  const std::string page = readFile(index);
  const std::regex image("<img src=\"([^\"]+)\"");
  std::set<std::string> shown;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), image);
       it != std::sregex_iterator(); ++it) {
    shown.insert((*it)[1]);
  }
  std::set<std::string> written;
  for (const auto& item : fs::directory_iterator(out)) {
    if (item.path().extension() == ".png") written.insert(item.path().filename().string());
  }
  EXPECT_GT(shown.size(), 40u);
  EXPECT_EQ(shown, written);
  for (const std::string& file : written) {
    const std::string png = readFile(out / file);
    // Signature first, the end chunk last: nothing cut short or interleaved.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    EXPECT_TRUE(png.ends_with(std::string("IEND\xAE\x42\x60\x82", 8))) << file;
  }
  fs::remove_all(out);
}

// Stores, system versions and schemes differ from snapshot to snapshot, so a world read from the
// process rather than the thread shows in the pixels: the container background comes with 17.0.
TEST(GalleryThreadsTest, EachSnapshotDrawnBesideOthersIsTheOneItsWorldDrawsAlone) {
  const fs::path out = fs::temp_directory_path() / ("toval-worlds-" + std::to_string(::getpid()));
  fs::remove_all(out);
  host::HostWorld world;
  world.containersRoot = fs::path(TOVAL_SOURCE_DIR) / "examples/containers";
  world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  world.locale = foundation::Locale::fromIdentifier("ar");
  world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  host::SuiteAxes axes;
  axes.schemes = {ui::ColorScheme::dark};
  axes.elapsedTimes = {3720};
  const auto widgets = toval::TovalWidgetsBundle{}.body().descriptions();
  const host::Suite suite =
      host::makeSuite(widgets, world, fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios", axes);

  std::streambuf* progress = std::cerr.rdbuf(nullptr);
  host::writeGallery(suite, out);
  std::cerr.rdbuf(progress);

  for (const host::Snapshot& snapshot : suite.snapshots) {
    setProcessWorld(snapshot.world);
    const std::string alone = host::encode(snapshot.draw(snapshot.world), host::ImageFormat::png);
    EXPECT_TRUE(readFile(out / (snapshot.name + ".png")) == alone) << snapshot.name;
  }
  setProcessWorld(world);
  fs::remove_all(out);
}

}  // namespace
