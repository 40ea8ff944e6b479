// The preview's page in a real browser (headless Chromium): the pictures appear, a control change
// redraws them, a change of the store on disk redraws them without a reload, each picture's
// findings say their severity, and hovering shows the laid-out tree.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/binary_property_list.hpp"
#include "tests/support/executable_run.hpp"
#include "tests/support/headless_chromium.hpp"
#include "tests/workbench/preview/preview_process.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using preview_testing::PreviewProcess;
using toval::testing_support::HeadlessChromium;

// A picture's mean brightness (0-255), or null when it does not show.
constexpr const char* kBrightness = R"((img) => {
  if (img.hidden || img.naturalWidth === 0) return null;
  const canvas = document.createElement("canvas");
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const context = canvas.getContext("2d");
  context.drawImage(img, 0, 0);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let sum = 0;
  for (let i = 0; i < pixels.length; i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
  return sum / (pixels.length / 4);
})";

// Resolves once the page has drawn past `generation`, with what it drew: for each surface whether
// its picture shows, its size in pixels and its mean brightness; and the leave the store's table
// shows beside them.
std::string drawnAfter(int generation) {
  return R"((async () => {
    while (Number(document.body.dataset.generation || 0) <= )" +
         std::to_string(generation) + R"()
      await new Promise((resolve) => setTimeout(resolve, 20));
    const brightnessOf = )" +
         kBrightness + R"(;
    const surfaces = {};
    for (const img of document.querySelectorAll("img[data-surface]")) {
      surfaces[img.dataset.surface] = {shown: !img.hidden && img.naturalWidth > 0,
                                       width: img.naturalWidth, height: img.naturalHeight,
                                       brightness: brightnessOf(img), src: img.src};
    }
    const leave = document.querySelector("tr[data-key=widget_leave] td.value");
    return {generation: Number(document.body.dataset.generation), surfaces,
            leave: leave ? leave.textContent : null,
            status: document.getElementById("status").textContent};
  })())";
}

class PreviewInBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-preview-browser-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    root_ = scratch_ / "containers";
    fs::create_directories(root_);
    fs::copy(fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work", root_,
             fs::copy_options::recursive);
    // Beside it, a suite whose eight keys share one 1 MiB text: more than one reading of the
    // store decodes.
    using namespace toval_test::binary_plist;
    constexpr std::size_t kEntries = 8, kText = std::size_t{1} << 20;
    std::vector<std::string> objects = {head(0xD, kEntries)};
    for (std::size_t i = 0; i < kEntries; ++i) objects[0] += references(1 + i, 1, 4);
    objects[0] += references(kEntries + 1, kEntries, 4);
    for (std::size_t i = 0; i < kEntries; ++i) objects.push_back(ascii("key" + std::to_string(i)));
    objects.push_back(head(0x5, kText) + std::string(kText, 'x'));
    writeBinaryList(root_ / "group.shared/Library/Preferences/group.shared.plist", objects, 4);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
  fs::path root_;
};

TEST_F(PreviewInBrowserTest, ThePageDrawsEverySurfaceAndRedrawsOnAControlAndOnTheDisk) {
  PreviewProcess preview(
      root_, {"--locale", "ar", "--time-zone", "Asia/Riyadh", "preview", "--port", "0"});
  ASSERT_EQ(preview.firstLine().rfind("http://127.0.0.1:", 0), 0u) << preview.errors();
  HeadlessChromium browser({.width = 1280, .height = 1400});
  browser.load(preview.firstLine());

  const json opened = browser.evaluate(drawnAfter(0));
  for (const char* surface : {"small", "medium", "lock-screen", "expanded", "compact-leading",
                              "compact-trailing", "minimal"}) {
    EXPECT_TRUE(opened["surfaces"][surface]["shown"]) << surface << " " << opened.dump();
  }
  // Drawn at 3x: 158 x 158 points.
  EXPECT_EQ(opened["surfaces"]["small"]["width"], 474);
  EXPECT_EQ(opened["surfaces"]["small"]["height"], 474);

  // Each picture's findings say their severity in words, as the gallery does: the brand's
  // initial on the small widget, exempt from contrast as decoration, is info, a note in the count.
  const json listed = browser.evaluate(R"((async () => {
    const details = () => document.querySelector("img[data-surface=small]").closest("figure")
                               .querySelector("details.findings");
    for (let tries = 0; tries < 500 && details().hidden; ++tries)  // the tree comes from the server
      await new Promise((r) => setTimeout(r, 20));
    return {hidden: details().hidden, summary: details().querySelector("summary")?.textContent,
            items: [...details().querySelectorAll("li")].map((item) => {
              const severity = item.querySelector(".severity");
              return {severity: severity?.textContent, kind: severity?.className,
                      first: item.firstChild === severity, text: item.textContent};
            })};
  })())");
  ASSERT_FALSE(listed["hidden"]) << listed.dump();
  ASSERT_FALSE(listed["items"].empty()) << listed.dump();
  bool exempt = false;
  for (const json& item : listed["items"]) {
    const std::string severity = item["severity"].is_string() ? item["severity"] : "";
    EXPECT_TRUE(severity == "error" || severity == "warning" || severity == "info") << item;
    EXPECT_EQ(item["kind"], "severity " + severity) << item;
    EXPECT_TRUE(item["first"]) << item;
    exempt = exempt || (severity == "info" &&
                        item["text"].get<std::string>().find("contrast") != std::string::npos);
  }
  EXPECT_TRUE(exempt) << listed.dump();
  EXPECT_NE(listed["summary"].get<std::string>().find(" note"), std::string::npos) << listed.dump();

  // The shared store's table says it is listed partly and names the keys it did not read.
  const json shared = browser.evaluate(R"((() => {
    const table = document.querySelector("table[data-suite='group.shared']");
    return {problem: table.querySelector("td.error")?.textContent,
            unlisted: [...table.querySelectorAll("tr[data-unlisted]")].map((row) => row.textContent)};
  })())");
  EXPECT_NE(shared["problem"].get<std::string>().find("listed partly"), std::string::npos)
      << shared.dump();
  ASSERT_FALSE(shared["unlisted"].empty()) << shared.dump();
  for (const json& row : shared["unlisted"]) {
    EXPECT_TRUE(row.get<std::string>().starts_with("key")) << row;
    EXPECT_TRUE(row.get<std::string>().ends_with("not read")) << row;
  }

  // A control: the dark scheme redraws the widget, much darker.
  const int first = opened["generation"];
  browser.evaluate(
      "(() => { const scheme = document.getElementById('scheme'); scheme.value = 'dark';"
      " scheme.dispatchEvent(new Event('change')); })()");
  const json dark = browser.evaluate(drawnAfter(first));
  EXPECT_LT(dark["surfaces"]["medium"]["brightness"].get<double>(),
            opened["surfaces"]["medium"]["brightness"].get<double>() - 100)
      << dark.dump();

  // The store changed on disk by another program: redrawn without a reload, the new value in
  // the store's table. The moment the table first shows it, the picture beside it is drawn from
  // it too.
  browser.evaluate(std::string(R"((() => {
    const brightnessOf = )") +
                   kBrightness + R"(;
    window.besideTheNewValue = null;
    new MutationObserver(() => {
      const leave = document.querySelector("tr[data-key=widget_leave] td.value");
      if (window.besideTheNewValue === null && leave && leave.textContent === "4") {
        window.besideTheNewValue = brightnessOf(document.querySelector("img[data-surface=medium]"));
      }
    }).observe(document.getElementById("stores"), {childList: true, subtree: true, characterData: true});
  })())");
  ASSERT_EQ(toval_test::runProgram(TOVAL_WIDGETS_EXE,
                                   {"--containers", root_.string(), "defaults", "write",
                                    "group.toval", "widget_leave", "-int", "4"})
                .status,
            0);
  // The first redraw may come from the writer's first steps; the store's new value comes with
  // a redraw of its own.
  json changed = browser.evaluate(drawnAfter(dark["generation"]));
  for (int redraws = 0; redraws < 10 && changed["leave"] != "4"; ++redraws) {
    changed = browser.evaluate(drawnAfter(changed["generation"]));
  }
  EXPECT_EQ(changed["leave"], "4");
  EXPECT_NE(changed["status"].get<std::string>().find("changed on disk"), std::string::npos)
      << changed["status"];
  EXPECT_NE(changed["surfaces"]["medium"]["src"], dark["surfaces"]["medium"]["src"]);
  EXPECT_NE(changed["surfaces"]["medium"]["brightness"], dark["surfaces"]["medium"]["brightness"]);
  EXPECT_EQ(browser.evaluate("window.besideTheNewValue"),
            changed["surfaces"]["medium"]["brightness"])
      << "a picture of the store before sat beside its new value";
  EXPECT_EQ(browser.evaluate("document.querySelector('tr[data-key=widget_leave] td.value')"
                             ".textContent"),
            "4");
  EXPECT_EQ(browser.evaluate("performance.getEntriesByType('navigation').length"), 1)
      << "the page was not reloaded";

  // Hovering the leave number shows its node of the laid-out tree.
  browser.evaluate(R"((async () => {
    while (!document.querySelector("#doctorList li")) await new Promise((r) => setTimeout(r, 20));
  })())");
  const json box = browser.evaluate(
      "(() => { const r = document.querySelector('img[data-surface=medium]')"
      ".getBoundingClientRect(); return {x: r.x, y: r.y, width: r.width}; })()");
  const json inspected =
      browser.evaluate(R"((async () => {
    for (let tries = 0; tries < 500; ++tries) {  // 10 s: the tree comes from the server, slow under load
      const img = document.querySelector("img[data-surface=medium]");
      img.parentElement.dispatchEvent(new MouseEvent("mousemove", {
        clientX: )" + std::to_string(box["x"].get<double>() + box["width"].get<double>() - 40) +
                       R"(, clientY: )" + std::to_string(box["y"].get<double>() + 60) + R"(,
        bubbles: true}));
      const inspector = document.getElementById("inspector");
      if (!inspector.hidden) return inspector.textContent;
      await new Promise((r) => setTimeout(r, 20));
    }
    return "";
  })())");
  EXPECT_NE(inspected.get<std::string>().find(" pt"), std::string::npos) << inspected;

  EXPECT_EQ(preview.stop(SIGTERM), 0) << preview.errors();
}

}  // namespace
