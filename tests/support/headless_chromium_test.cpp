/*
 * Runs the driver against real pages and checks what comes back. The first two tests need an
 * installed browser and write or look for pages in a scratch folder, while the third points
 * TOVAL_CHROMIUM at a missing path and expects failure before anything starts.
 */
#include "tests/support/headless_chromium.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace toval::testing_support {
namespace {

using ::testing::HasSubstr;

// Declared before the browser in the tests, so it is destroyed after it and the page outlives the
// browser showing it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // A space and Arabic letters in the path: the file URL must escape both.
    path_ = std::filesystem::temp_directory_path() /
            ("toval chromium صفحة " +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(HeadlessChromiumTest, LoadsAFileAndReturnsTheScriptsValueAsJson) {
  ScratchFolder folder;
  const auto page = folder.path() / "page.html";
  // The temporary stream closes at the end of the statement, so the page is fully written before
  // it is loaded.
  std::ofstream(page) << "<!doctype html><title>صفحة</title><p id=p style='width:120px'>x</p>";

  HeadlessChromium browser({.width = 500, .height = 300, .deviceScaleFactor = 2});
  browser.load(fileUrl(page));
  const nlohmann::json seen = browser.evaluate(R"(new Promise(done => done({
      title: document.title,
      width: innerWidth,
      height: innerHeight,
      ratio: devicePixelRatio,
      paragraph: document.getElementById('p').getBoundingClientRect().width,
  })))");
  // Sizes are in CSS pixels: the scale of 2 shows up in the ratio alone, and the 120px paragraph
  // still measures 120.
  EXPECT_EQ(
      seen,
      (nlohmann::json{
          {"title", "صفحة"}, {"width", 500}, {"height", 300}, {"ratio", 2}, {"paragraph", 120}}));
  EXPECT_TRUE(browser.evaluate("undefined").is_null());
}

TEST(HeadlessChromiumTest, AMissingPageOrAThrowingScriptIsAnErrorAndTheBrowserCarriesOn) {
  ScratchFolder folder;
  HeadlessChromium browser;
  try {
    browser.load(fileUrl(folder.path() / "absent.html"));
    ADD_FAILURE() << "a missing file loaded";
  } catch (const ChromiumError& error) {
    EXPECT_THAT(error.what(), HasSubstr("ERR_FILE_NOT_FOUND"));
  }
  try {
    browser.evaluate("(() => { throw new Error('no such card'); })()");
    ADD_FAILURE() << "a throwing script returned";
  } catch (const ChromiumError& error) {
    EXPECT_THAT(error.what(), HasSubstr("no such card"));
  }
  // Both errors arrived as ordinary replies, so the connection still works for another script.
  EXPECT_EQ(browser.evaluate("6 * 7"), 42);
}

TEST(HeadlessChromiumTest, ABrowserSetInTheEnvironmentThatIsNotThereIsNamedInTheError) {
  const char* before = std::getenv("TOVAL_CHROMIUM");
  // Copied because setenv may invalidate the text that getenv returned; `before` is afterwards
  // compared with null and not read.
  const std::string kept = before != nullptr ? before : "";
  ::setenv("TOVAL_CHROMIUM", "/nonexistent/chromium", 1);
  // Holds even where PATH has a Chromium, because a set variable rules out the search.
  EXPECT_EQ(findChromium(), std::nullopt);
  try {
    HeadlessChromium browser;
    ADD_FAILURE() << "a browser started";
  } catch (const ChromiumError& error) {
    EXPECT_THAT(error.what(),
                HasSubstr("TOVAL_CHROMIUM names no executable: /nonexistent/chromium"));
  }
  if (before != nullptr) {
    ::setenv("TOVAL_CHROMIUM", kept.c_str(), 1);
  } else {
    ::unsetenv("TOVAL_CHROMIUM");
  }
}

}  // namespace
}  // namespace toval::testing_support
