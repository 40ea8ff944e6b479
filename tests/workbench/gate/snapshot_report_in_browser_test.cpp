// The report as a reviewer reads it, opened from the file system in headless Chromium: the four
// views of a failure and the changed box, driven by the keyboard; approval from the page through
// record --only; light and dark, with axe-core finding nothing serious; and how tall a report of
// one change among a hundred passes is.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/headless_chromium.hpp"
#include "tests/workbench/gate/gate_fixture.hpp"

namespace {

using namespace gate_testing;
using nlohmann::json;
using toval::testing_support::fileUrl;
using toval::testing_support::HeadlessChromium;

using ReportInBrowserTest = SnapshotGateTest;

// A key pressed and let go on whatever has the focus.
void press(HeadlessChromium& browser, const std::string& key, const std::string& code,
           int keyCode) {
  for (const char* type : {"keyDown", "keyUp"}) {
    json event = {{"type", type},
                  {"key", key},
                  {"code", code},
                  {"windowsVirtualKeyCode", keyCode},
                  {"nativeVirtualKeyCode", keyCode}};
    if (key == " " && std::string(type) == "keyDown") event["text"] = " ";
    browser.command("Input.dispatchKeyEvent", event);
  }
}

void arrowRight(HeadlessChromium& browser) {
  press(browser, "ArrowRight", "ArrowRight", 39);
}

void space(HeadlessChromium& browser) {
  press(browser, " ", "Space", 32);
}

// Which view of the first failing snapshot shows.
constexpr const char* kShownView = R"((() => {
  const views = document.querySelector('details.snapshot .views');
  return [...views.querySelectorAll('.view')].filter(v => v.checkVisibility())
      .map(v => v.classList[1]);
})())";

TEST_F(ReportInBrowserTest, TheFourViewsAndApprovalWorkByKeyboardFromTheFileSystem) {
  twoChanges();
  ASSERT_EQ(gate("verify", {"--record", "never"}).status, 1);
  HeadlessChromium browser({.width = 1280, .height = 800});
  browser.load(fileUrl(report_ / "index.html"));

  // Side by side: each full image links to its file and outlines the changed box inside it.
  const json side = browser.evaluate(R"((async () => {
    const first = document.querySelector('details.snapshot');
    const shots = [...first.querySelectorAll('.view.side a.shot')];
    await Promise.all(shots.map(a => a.querySelector('img').decode().catch(() => null)));
    return shots.map(a => {
      const image = a.querySelector('img').getBoundingClientRect();
      const box = a.querySelector('.changed').getBoundingClientRect();
      return {href: a.getAttribute('href'), loaded: a.querySelector('img').naturalWidth > 0,
              inside: box.left >= image.left && box.right <= image.right &&
                      box.top >= image.top && box.bottom <= image.bottom,
              area: box.width * box.height / (image.width * image.height)};
    });
  })())");
  ASSERT_EQ(side.size(), 3u) << side;
  for (const json& shot : side) {
    SCOPED_TRACE(shot["href"].get<std::string>());
    EXPECT_TRUE(fs::is_regular_file(report_ / shot["href"].get<std::string>()));
    EXPECT_TRUE(shot["loaded"].get<bool>());
    EXPECT_TRUE(shot["inside"].get<bool>());
    EXPECT_GT(shot["area"].get<double>(), 0);
    EXPECT_LT(shot["area"].get<double>(), 0.25);  // the number, not the widget
  }
  EXPECT_EQ(browser.evaluate(kShownView), json({"side"}));

  // Arrows move between the views; the wipe follows its slider's arrows.
  browser.evaluate("document.querySelector('details.snapshot .views input[value=side]').focus()");
  arrowRight(browser);
  EXPECT_EQ(browser.evaluate(kShownView), json({"slider"}));
  browser.evaluate("document.querySelector('details.snapshot .slider input[type=range]').focus()");
  for (int i = 0; i < 5; ++i) arrowRight(browser);
  EXPECT_EQ(browser.evaluate(R"((() => {
    const view = document.querySelector('details.snapshot .slider');
    return [view.querySelector('input[type=range]').value,
            getComputedStyle(view.querySelector('img.over')).clipPath];
  })())"),
            json({"55", "inset(0px 0px 0px 55%)"}));

  // Blink alternates the two, and pauses from the keyboard.
  browser.evaluate("document.querySelector('details.snapshot .views input[value=slider]').focus()");
  arrowRight(browser);
  EXPECT_EQ(browser.evaluate(kShownView), json({"blink"}));
  const std::string blinking =
      "getComputedStyle(document.querySelector('details.snapshot .blink img.over'))";
  EXPECT_EQ(browser.evaluate(blinking + ".animationName"), "blink");
  EXPECT_EQ(browser.evaluate(blinking + ".animationPlayState"), "running");
  browser.evaluate("document.querySelector('details.snapshot .blink .pause').focus()");
  space(browser);
  EXPECT_EQ(browser.evaluate(blinking + ".animationPlayState"), "paused");

  // Zoom: the changed box magnified nearest-neighbour, a pixel at least 8 CSS pixels.
  browser.evaluate("document.querySelector('details.snapshot .views input[value=blink]').focus()");
  arrowRight(browser);
  EXPECT_EQ(browser.evaluate(kShownView), json({"zoom"}));
  const json zoom = browser.evaluate(R"((async () => {
    const view = document.querySelector('details.snapshot .zoom');
    const images = [...view.querySelectorAll('img')];
    await Promise.all(images.map(i => i.decode().catch(() => null)));
    return {focusable: view.querySelector('.zoomed').tabIndex === 0,
            images: images.map(i => ({natural: [i.naturalWidth, i.naturalHeight],
                                      scale: i.getBoundingClientRect().width / i.naturalWidth,
                                      rendering: getComputedStyle(i).imageRendering}))};
  })())");
  EXPECT_TRUE(zoom["focusable"].get<bool>());
  ASSERT_EQ(zoom["images"].size(), 3u) << zoom;
  for (const json& image : zoom["images"]) {
    EXPECT_EQ(image["natural"], zoom["images"][0]["natural"]);
    EXPECT_GT(image["natural"][0].get<int>(), 0);
    EXPECT_GE(image["scale"].get<double>(), 8) << image;
    EXPECT_EQ(image["rendering"], "pixelated");
  }

  // Accepting the first change gathers its two snapshots; the list saved is what record --only
  // takes, and re-records those two and nothing else.
  browser.evaluate("document.querySelector('article.group input.accept').focus()");
  space(browser);
  const json gathered = browser.evaluate(R"((async () => {
    const saved = new Promise((resolve) => {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (!this.download) return click.call(this);
        fetch(this.href).then((r) => r.text()).then((text) => resolve({name: this.download, text}));
      };
    });
    document.getElementById('save-accepted').click();
    return {list: document.getElementById('accepted').value,
            copy: !document.getElementById('copy-accepted').disabled,
            status: document.getElementById('approval-status').textContent,
            saved: await saved};
  })())");
  const std::string accepted = std::string(kSmall) + "\n" + kMedium + "\n";
  EXPECT_EQ(gathered["list"], accepted);
  EXPECT_TRUE(gathered["copy"].get<bool>());
  EXPECT_EQ(gathered["status"], "2 snapshots accepted");
  EXPECT_EQ(gathered["saved"], json({{"name", "accepted.txt"}, {"text", accepted}}));

  // Nothing came from anywhere but the file system.
  EXPECT_EQ(browser.evaluate("performance.getEntriesByType('resource').filter("
                             "e => !e.name.startsWith('file:') && !e.name.startsWith('blob:'))"
                             ".map(e => e.name)"),
            json::array());

  const fs::path list = scratch_ / "accepted.txt";
  writeFile(list, gathered["saved"]["text"]);
  const auto before = contents(references_);
  EXPECT_EQ(gate("record", {"--only", list.string()}).status, 1);  // the other change is left
  const auto after = contents(references_);
  for (const auto& [name, bytes] : before) {
    EXPECT_EQ(after.at(name) == bytes, !name.starts_with(kSmall) && !name.starts_with(kMedium))
        << name;
  }
}

// Every view of every snapshot, unfolded, in light and in dark: the page reads in both, and
// axe-core (installed into the build by scripts/setup) finds nothing serious or critical.
TEST_F(ReportInBrowserTest, LightAndDarkReadAndAxeFindsNothingSeriousInAnyView) {
  const fs::path axe = TOVAL_AXE_CORE;
  ASSERT_TRUE(fs::is_regular_file(axe)) << axe << " is missing: run scripts/setup";
  twoChanges();
  addOrphan();
  for (const char* extension : {".png", ".json"}) {
    fs::remove(references_ / (std::string("activity-minimal-1h02m-dark") + extension));
  }
  ASSERT_EQ(gate("verify", {"--record", "never"}).status, 1);
  HeadlessChromium browser({.width = 1280, .height = 800});
  browser.load(fileUrl(report_ / "index.html"));
  browser.evaluate(readFile(axe));

  struct Scheme {
    const char* name;
    bool dark;
  };
  for (const Scheme scheme : {Scheme{"light", false}, Scheme{"dark", true}}) {
    SCOPED_TRACE(scheme.name);
    browser.command("Emulation.setEmulatedMedia",
                    {{"features", {{{"name", "prefers-color-scheme"}, {"value", scheme.name}}}}});
    const json colours = browser.evaluate(R"((() => {
      const luminance = (colour) => {
        const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      return {page: luminance(getComputedStyle(document.body).backgroundColor),
              text: luminance(getComputedStyle(document.body).color),
              card: luminance(getComputedStyle(document.querySelector('.group')).backgroundColor)};
    })())");
    if (scheme.dark) {
      EXPECT_LT(colours["page"].get<double>(), 40) << colours;
      EXPECT_LT(colours["card"].get<double>(), 60) << colours;
      EXPECT_GT(colours["text"].get<double>(), 200) << colours;
    } else {
      EXPECT_GT(colours["page"].get<double>(), 200) << colours;
      EXPECT_GT(colours["card"].get<double>(), 240) << colours;
      EXPECT_LT(colours["text"].get<double>(), 60) << colours;
    }
    for (const char* view : {"side", "slider", "blink", "zoom"}) {
      SCOPED_TRACE(view);
      const json checked = browser.evaluate(std::string(R"((async () => {
        for (const details of document.querySelectorAll('details')) details.open = true;
        for (const input of document.querySelectorAll('.views input[value=)") +
                                            view + R"(]')) input.checked = true;
        const result = await axe.run(document);
        return {rulesPassed: result.passes.length,
                serious: result.violations
            .filter((v) => v.impact === 'serious' || v.impact === 'critical')
            .map((v) => ({id: v.id, impact: v.impact,
                          nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' '))}))};
      })())");
      // axe ran its rules over the page (the contrast of its texts among them).
      EXPECT_GT(checked["rulesPassed"].get<int>(), 10);
      EXPECT_EQ(checked["serious"], json::array()) << checked["serious"].dump(2);
    }
  }
}

// The aim: one change among the hundred and four snapshots of the examples' suite reads in at
// most two screens of 1280×800 before anything is unfolded, whether it is one snapshot or eight.
TEST_F(ReportInBrowserTest, OneChangeAmongAHundredPassesIsAtMostTwoScreensTall) {
  fs::copy(fs::path(TOVAL_SOURCE_DIR) / "tests" / "snapshots", references_);
  fs::copy(kExamples / "containers", scratch_ / "containers", fs::copy_options::recursive);
  containers_ = scratch_ / "containers";
  const std::vector<std::string> fullSuite{"verify",
                                           "--references",
                                           references_.string(),
                                           "--scenarios",
                                           (kExamples / "scenarios").string(),
                                           "--report",
                                           report_.string(),
                                           "--record",
                                           "never"};
  struct Case {
    const char* label;
    int leave;     // the run's store's, or none
    bool swapOne;  // one reference swapped for another scenario's
    const char* summary;
  };
  const Case cases[] = {
      {"one snapshot", 0, true, "1 of 104 snapshots fails (1 group), 103 pass"},
      {"the run's leave balance, in eight", 13, false,
       "8 of 104 snapshots fail (1 group), 96 pass"},
  };
  const std::string swapped = "widget-at-work-systemMedium-dark-17.0.0.png";
  const std::string original = readFile(references_ / swapped);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(references_ / swapped,
              c.swapOne
                  ? readFile(references_ / "widget-not-checked-in-systemMedium-dark-17.0.0.png")
                  : original);
    if (c.leave != 0) setLeave(containers_, c.leave);
    const Outcome result = run(fullSuite);
    ASSERT_EQ(result.status, 1) << result.err;

    HeadlessChromium browser({.width = 1280, .height = 800});
    browser.load(fileUrl(report_ / "index.html"));
    const json page = browser.evaluate(R"((async () => {
      const shown = [...document.querySelectorAll('img')].filter((i) => i.checkVisibility());
      await Promise.all(shown.map((i) => i.decode().catch(() => null)));
      return {summary: document.getElementById('summary').textContent,
              height: document.documentElement.scrollHeight,
              groups: document.querySelectorAll('article.group').length};
    })())");
    EXPECT_EQ(page["summary"], c.summary);
    EXPECT_EQ(page["groups"], 1);
    EXPECT_LE(page["height"].get<int>(), 2 * 800) << page;
    std::cout << "[ report ] " << c.label << ": " << page["height"] << " px tall\n";
  }
}

}  // namespace
