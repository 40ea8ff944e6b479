#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/cairo/encode.hpp"
#include "tests/support/headless_chromium.hpp"

namespace render {
namespace {

using toval::testing_support::fileUrl;
using toval::testing_support::HeadlessChromium;

// Chromium lays out in 1/64 px, and an image's size passes through its aspect ratio: 52.33 comes
// back as 52.296875.
constexpr double layoutUnits = 0.05;

// A browser shows the SVG at its size in points, one CSS pixel per point: as a page of its own in a
// window of exactly that size (no scroll bars), and as an image on a page.
TEST(SvgInBrowserTest, IsDrawnAtItsSizeInPointsAsCssPixels) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("toval-svg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    foundation::Size points;
  };
  for (const Case& c : {Case{"medium", {338, 158}}, Case{"compact", {52.33, 36.67}}}) {
    SCOPED_TRACE(c.name);
    DisplayList list;
    list.append(FillRect{{{0, 0}, c.points}, SolidPaint{{0.2, 0.4, 0.6, 1}}});
    const auto svg = folder / (std::string(c.name) + ".svg");
    std::ofstream(svg) << encodeSvg(list, c.points);
    const auto page = folder / (std::string(c.name) + ".html");
    std::ofstream(page) << "<!doctype html><body style='margin:0'><img id=i src='" << c.name
                        << ".svg'>";

    HeadlessChromium browser({.width = static_cast<int>(std::ceil(c.points.width)),
                              .height = static_cast<int>(std::ceil(c.points.height))});
    browser.load(fileUrl(svg));
    const nlohmann::json alone = browser.evaluate(R"({
        const box = document.documentElement.getBoundingClientRect();
        ({width: box.width, height: box.height,
          scrolls: document.documentElement.scrollWidth > innerWidth ||
                   document.documentElement.scrollHeight > innerHeight})
      })");
    EXPECT_NEAR(alone["width"].get<double>(), c.points.width, layoutUnits);
    EXPECT_NEAR(alone["height"].get<double>(), c.points.height, layoutUnits);
    EXPECT_FALSE(alone["scrolls"].get<bool>());

    browser.load(fileUrl(page));
    const nlohmann::json image = browser.evaluate(R"({
        const box = document.getElementById('i').getBoundingClientRect();
        ({width: box.width, height: box.height})
      })");
    EXPECT_NEAR(image["width"].get<double>(), c.points.width, layoutUnits);
    EXPECT_NEAR(image["height"].get<double>(), c.points.height, layoutUnits);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace render
