/*
 * Writes a gallery page with its pictures to a temporary folder, opens it in headless Chromium and
 * asks the live document what it shows. Names, captions and findings go in with markup and URL
 * characters, and have to come back as plain text and as images that load. Clicking the page's
 * scale controls then has to resize the pictures. The page can only be loaded after the PNG files
 * and the HTML are written side by side, because it refers to the pictures by relative name.
 */
#include "workbench/gate/gallery_page.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/surface.hpp"
#include "tests/support/headless_chromium.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

using toval::testing_support::fileUrl;
using toval::testing_support::HeadlessChromium;

// Names a user's scenario folders can bring: markup, an ampersand, and characters that end or
// change a URL.
TEST(GalleryPageTest, ShowsEveryPictureAtItsSizeInPointsTimesTheChosenScale) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("toval-gallery-page-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Surface blank;
  blank.size = {40, 20};
  writeFileAtomically(folder / "a #1%?.png", encode(blank, ImageFormat::png));
  writeFileAtomically(folder / "b.png", encode(blank, ImageFormat::png));

  GalleryPage page;
  page.subtitle = "a <subtitle>";
  const GalleryFinding contrast{"warning", "contrast", "the text “<b>x</b>” has 1.00:1"};
  const GalleryFinding truncated{"warning", "truncated", "a & b"};
  // b.png is encoded from a 40 by 20 point surface but listed as 30 by 15, so the sizes measured
  // below can only come from the entry, not from the file. The contrast finding is given to both
  // pictures, and the section must list it once with two links.
  page.sections = {
      {"Home widget: <i>night</i> & day",
       {{"systemSmall",
         {{"a #1%?.png", "light <b>", {40, 20}, GalleryBackdrop::homeScreenLight, {contrast}},
          {"b.png", "as drawn", {30, 15}, GalleryBackdrop::asDrawn, {contrast, truncated}}}}}},
  };
  writeFileAtomically(folder / "index.html", galleryPageHtml(page));

  HeadlessChromium browser({.width = 800, .height = 600});
  browser.load(fileUrl(folder / "index.html"));
  // A markup count of 0 means that no tag from the names became an element. naturalWidth is 120
  // because a 40-point picture is encoded at three pixels to the point; an image whose URL was cut
  // at the # or ? would not load and would fail there.
  EXPECT_EQ(browser.evaluate(R"(({
      markup: document.querySelectorAll('main i, main b, header subtitle').length,
      title: document.querySelector('h2').textContent,
      captions: [...document.querySelectorAll('figcaption')].map(c => c.textContent),
      loaded: [...document.images].map(i => i.complete && i.naturalWidth === 120),
      wallpapers: [...document.querySelectorAll('.backdrop')].map(
          b => getComputedStyle(b).backgroundImage.startsWith('linear-gradient')),
      marks: [...document.querySelectorAll('figure')].map(
          f => f.querySelector('.finding-mark')?.textContent ?? null),
      // Each distinct finding once in its section, with the pictures it appears in.
      findings: [...document.querySelectorAll('section .findings li')].map(l => l.textContent),
      linked: [...document.querySelectorAll('section .findings li a')].map(
          a => document.querySelector(a.getAttribute('href'))?.querySelector('img')?.alt),
    }))"),
            (nlohmann::json{{"markup", 0},
                            {"title", "Home widget: <i>night</i> & day"},
                            {"captions", {"light <b>", "as drawn"}},
                            {"loaded", {true, true}},
                            {"wallpapers", {true, false}},
                            {"marks", {"1 finding: 1 warning", "2 findings: 2 warnings"}},
                            {"findings",
                             {"warningcontrast the text “<b>x</b>” has 1.00:1 in 2 pictures: "
                              "systemSmall, light <b>, systemSmall, as drawn",
                              "warningtruncated a & b in 1 picture: systemSmall, as drawn"}},
                            {"linked", {"light <b>", "as drawn", "as drawn"}}}));

  // All three scales are chosen in turn on the same loaded page, so each click must also undo the
  // one before. At scale 2 the pictures measure 80 by 40 and 60 by 30.
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    browser.evaluate("document.getElementById('scale-" + std::to_string(scale) + "').click()");
    const nlohmann::json sizes = browser.evaluate(
        "[...document.images].map(i => [i.getBoundingClientRect().width, "
        "i.getBoundingClientRect().height])");
    EXPECT_EQ(sizes, (nlohmann::json{{40 * scale, 20 * scale}, {30 * scale, 15 * scale}}));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host
