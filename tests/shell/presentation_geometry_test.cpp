// The geometry the executable draws each presentation in, read back through `inspect`, as a
// designer checking a device and a text size would.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/executable_run.hpp"
#include "tests/support/parsed_json.hpp"

namespace {

using nlohmann::json;

// Runs the executable with `arguments` and parses what it printed, messages included: a run that
// says anything on stderr gives no document.
json inspect(const std::vector<std::string>& arguments) {
  std::string command = TOVAL_WIDGETS_EXE;
  for (const auto& argument : arguments) command += " " + argument;
  const toval_test::Outcome run = toval_test::runProgram(TOVAL_WIDGETS_EXE, arguments);
  const std::string out = run.out + run.err;
  EXPECT_EQ(run.status, 0) << command << "\n" << out;
  return toval_test::parsedJsonOrDiscarded(out);
}

const std::vector<std::string> kWorld = {
    "--now", "2026-12-18T07:00:00Z", "--time-zone", "Asia/Riyadh", "--locale", "ar"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PresentationGeometry, LockScreenAndExpandedIslandAre84To160PointsTallAtEveryTextSize) {
  for (const std::string device : {"iphone-15-pro", "iphone-15-pro-max", "iphone-13-mini"}) {
    for (const std::string size : {"xSmall", "large", "accessibility5"}) {
      SCOPED_TRACE(device + " " + size);
      const auto world = with(kWorld, {"--device", device, "--text-size", size});
      const json lock =
          inspect(with(world, {"inspect", "activity", "--check-in", "2026-12-18T05:30:00Z",
                               "--presentation", "lock-screen"}));
      // The card sits between 24-point bands of wallpaper.
      const double card = lock["size"]["height"].get<double>() - 48;
      EXPECT_GE(card, 84);
      EXPECT_LE(card, 160);
      if (device == "iphone-13-mini") continue;  // no Dynamic Island
      const json expanded =
          inspect(with(world, {"inspect", "activity", "--check-in", "2026-12-18T05:30:00Z",
                               "--presentation", "expanded"}));
      EXPECT_GE(expanded["size"]["height"].get<double>(), 84);
      EXPECT_LE(expanded["size"]["height"].get<double>(), 160);
    }
  }
}

TEST(PresentationGeometry, FromSystem17TheContainerBackgroundIsInTheInspectedTree) {
  struct Case {
    const char* scheme;
    const char* fill;
  };
  for (const Case c : {Case{"light", "#FFFFFFFF"}, Case{"dark", "#000000FF"}}) {
    SCOPED_TRACE(c.scheme);
    const json widget = inspect(with(
        kWorld, {"--os", "17.0", "--scheme", c.scheme, "inspect", "widget", "--family", "small"}));
    const json& tree = widget["tree"];
    ASSERT_EQ(tree["kind"], "Presentation");
    ASSERT_EQ(tree["children"].size(), 2u);
    const json& background = tree["children"][0];
    EXPECT_EQ(background["kind"], "Rectangle");
    EXPECT_EQ(background["fill"], c.fill);
    EXPECT_EQ(background["frame"], json({{"x", 0}, {"y", 0}, {"width", 158}, {"height", 158}}));
    // The content sits inside the host's 16-point margins, over the background.
    EXPECT_EQ(tree["children"][1]["frame"]["x"], 16);
  }
  // Before 17.0 the widget draws its background itself, inside its own tree.
  const json old =
      inspect(with(kWorld, {"--os", "16.4", "inspect", "widget", "--family", "small"}));
  EXPECT_EQ(old["tree"]["kind"], "Background");
}

}  // namespace
