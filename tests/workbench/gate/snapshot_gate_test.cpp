// The snapshot gate as a team adopting it runs it: record, verify, the record modes, what a
// failure says (in words, in the report, in JUnit) and bad input, through the built executable.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/executable_run.hpp"
#include "tests/support/headless_chromium.hpp"
#include "tests/workbench/gate/gate_fixture.hpp"

namespace {

using namespace gate_testing;

TEST_F(SnapshotGateTest, RecordThenVerifyPassesAndAFirstRunIsNeverTakenForAPass) {
  // No folder, no mode asked for: an error, and nothing made.
  const Outcome first = gate("verify");
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.err.find("does not exist"), std::string::npos) << first.err;
  EXPECT_FALSE(fs::exists(references_));

  recordAll();
  const auto recorded = contents(references_);
  // 3 stores x 2 families, 5 presentations: a PNG and a tree each, and the renderer.
  EXPECT_EQ(recorded.size(), 11u * 2 + 1);
  EXPECT_TRUE(recorded.contains("renderer.json"));
  const Outcome verified = gate("verify");
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.err.find("11 of 11 snapshots pass"), std::string::npos) << verified.err;

  // A new snapshot outside CI is recorded, but the run fails and says to run again.
  fs::remove(references_ / (std::string(kSmall) + ".png"));
  fs::remove(references_ / (std::string(kSmall) + ".json"));
  const Outcome added = gate("verify");
  EXPECT_EQ(added.status, 1);
  EXPECT_NE(added.err.find("recorded 1 new reference; run again"), std::string::npos) << added.err;
  EXPECT_EQ(contents(references_), recorded);
  EXPECT_EQ(gate("verify").status, 0);

  // On CI nothing is recorded by default.
  fs::remove(references_ / (std::string(kSmall) + ".png"));
  const Outcome onCI = gate("verify", {}, "CI=true");
  EXPECT_EQ(onCI.status, 1);
  EXPECT_FALSE(fs::exists(references_ / (std::string(kSmall) + ".png")));
}

// A folder with one reference that differs (another scenario's), one missing and one orphan.
TEST_F(SnapshotGateTest, EachRecordModeWritesWhatItSaysAndNothingElse) {
  struct Case {
    const char* mode;
    int status;
    bool writesMissing, rewritesDiffering, removesOrphan;
  };
  const Case cases[] = {
      {"never", 1, false, false, false},
      {"missing", 1, true, false, false},  // still fails: one differs, one is an orphan
      {"failed", 1, true, true, false},    // still fails: the orphan
      {"all", 0, true, true, true},
  };
  recordAll();
  const auto good = contents(references_);
  const std::string medium = std::string(kMedium);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove_all(references_);
    fs::create_directories(references_);
    for (const auto& [name, bytes] : good) writeFile(references_ / name, bytes);
    writeFile(references_ / (medium + ".png"), good.at(std::string(kOther) + ".png"));
    writeFile(references_ / (medium + ".json"), good.at(std::string(kOther) + ".json"));
    fs::remove(references_ / (std::string(kSmall) + ".png"));
    fs::remove(references_ / (std::string(kSmall) + ".json"));
    // An orphan is a pair the gate wrote under a name the suite no longer has.
    writeFile(references_ / "widget-renamed-systemSmall-dark-17.0.0.png",
              good.at(std::string(kOther) + ".png"));
    writeFile(references_ / "widget-renamed-systemSmall-dark-17.0.0.json",
              good.at(std::string(kOther) + ".json"));
    const auto before = contents(references_);

    const Outcome result = gate("verify", {"--record", c.mode});
    EXPECT_EQ(result.status, c.status) << result.err;
    const auto after = contents(references_);
    EXPECT_EQ(after.contains(std::string(kSmall) + ".png"), c.writesMissing);
    EXPECT_EQ(after.at(medium + ".png") == good.at(medium + ".png"), c.rewritesDiffering);
    EXPECT_EQ(!after.contains("widget-renamed-systemSmall-dark-17.0.0.png"), c.removesOrphan);
    // Everything else is left byte for byte.
    for (const auto& [name, bytes] : before) {
      if (name.starts_with(medium) || name.starts_with("widget-renamed")) continue;
      EXPECT_EQ(after.at(name), bytes) << name;
    }
    if (std::string(c.mode) == "all") {
      EXPECT_EQ(after, good);
    }
  }
}

TEST_F(SnapshotGateTest, FilesThatAreNotReferencesAreNeverTakenForOrphans) {
  // A project folder: no renderer.json, so recording into it is refused and nothing changes.
  const fs::path project = scratch_ / "project";
  fs::create_directories(project);
  const std::map<std::string, std::string> own = {{"package.json", "{\"name\": \"app\"}"},
                                                  {"tsconfig.json", "{}"},
                                                  {"logo.png", "\x89PNG\r\n\x1a\nnot ours"}};
  for (const auto& [name, bytes] : own) writeFile(project / name, bytes);
  for (const char* command : {"record", "verify"}) {
    SCOPED_TRACE(command);
    const Outcome refused = run({command, "--references", project.string(), "--scenarios",
                                 (scratch_ / "scenarios").string(), "--suite", suite_.string(),
                                 "--report", report_.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("has no renderer.json and is not empty"), std::string::npos)
        << refused.err;
    EXPECT_EQ(contents(project), own);
  }

  // A references folder of ours with strangers in it: they are named once and left alone, while
  // a pair the gate wrote under a name no snapshot has is removed.
  recordAll();
  const auto good = contents(references_);
  std::map<std::string, std::string> strangers = own;
  strangers["half-pair.png"] = good.at(std::string(kOther) + ".png");  // no JSON beside it
  strangers["not-inspect.png"] = good.at(std::string(kOther) + ".png");
  strangers["not-inspect.json"] = R"({"tree": {}})";
  for (const auto& [name, bytes] : strangers) writeFile(references_ / name, bytes);
  writeFile(references_ / "widget-gone-systemSmall-dark-17.0.0.png",
            good.at(std::string(kOther) + ".png"));
  writeFile(references_ / "widget-gone-systemSmall-dark-17.0.0.json",
            good.at(std::string(kOther) + ".json"));
  const Outcome recorded = gate("record");
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  auto expected = good;
  expected.insert(strangers.begin(), strangers.end());
  EXPECT_EQ(contents(references_), expected);
  for (const auto& [name, bytes] : strangers) {
    const std::string line = (references_ / name).string() + ": not a reference, left alone";
    const auto at = recorded.err.find(line);
    EXPECT_NE(at, std::string::npos) << name << "\n" << recorded.err;
    EXPECT_EQ(recorded.err.find(line, at + 1), std::string::npos) << name;
  }
}

TEST_F(SnapshotGateTest, TheReportWritesOnlyIntoAFolderOfItsOwn) {
  recordAll();
  const fs::path pictures = scratch_ / "pictures";
  fs::create_directories(pictures);
  writeFile(pictures / "holiday.png", "holiday");
  writeFile(pictures / "x.diff.png", "a picture of the user's");

  // images/ linked to the user's pictures: refused before anything is drawn, nothing deleted.
  const fs::path linked = scratch_ / "linked-report";
  fs::create_directories(linked);
  fs::create_directory_symlink(pictures, linked / "images");
  // A report folder that is a link, and a folder that holds something other than a report.
  const fs::path linkedFolder = scratch_ / "report-link";
  fs::create_directory_symlink(pictures, linkedFolder);
  const fs::path site = scratch_ / "site";
  fs::create_directories(site);
  writeFile(site / "index.html", "<html>my site</html>");
  for (const fs::path& folder : {linked, linkedFolder, site}) {
    SCOPED_TRACE(folder.string());
    const auto siteBefore = contents(site);
    const Outcome refused = run({"verify", "--references", references_.string(), "--scenarios",
                                 (scratch_ / "scenarios").string(), "--suite", suite_.string(),
                                 "--report", folder.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.find("[1/"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(readFile(pictures / "holiday.png"), "holiday");
    EXPECT_EQ(readFile(pictures / "x.diff.png"), "a picture of the user's");
    EXPECT_EQ(contents(site), siteBefore);
  }

  // An earlier report of ours: its images are replaced, anything else in images/ is kept.
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  EXPECT_EQ(gate("verify").status, 1);
  writeFile(report_ / "images" / "stale.diff.png", "stale");
  writeFile(report_ / "images" / "notes.png", "kept");
  EXPECT_EQ(gate("verify").status, 1);
  EXPECT_FALSE(fs::exists(report_ / "images" / "stale.diff.png"));
  EXPECT_EQ(readFile(report_ / "images" / "notes.png"), "kept");
  EXPECT_TRUE(fs::exists(report_ / "images" / (std::string(kMedium) + ".diff.png")));
}

TEST_F(SnapshotGateTest, AFailureSaysWhatChangedInWordsInTheReportAndInJUnit) {
  recordAll();
  const std::string medium = std::string(kMedium);
  writeFile(references_ / (medium + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  writeFile(references_ / (medium + ".json"),
            readFile(references_ / (std::string(kOther) + ".json")));
  const fs::path junit = scratch_ / "out" / "junit.xml";
  const Outcome result = gate("verify", {"--record", "never", "--junit", junit.string()});
  EXPECT_EQ(result.status, 1);

  const std::string xml = readFile(junit);
  EXPECT_NE(xml.find("tests=\"11\" failures=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<testcase classname=\"activity\" name=\"activity-minimal-1h02m-dark\"/>"),
            std::string::npos);
  const std::regex failure("<testcase classname=\"home\" name=\"" + medium +
                           "\">\\s*<failure message=\"differs: [0-9]+ of [0-9]+ pixels differ");
  EXPECT_TRUE(std::regex_search(xml, failure)) << xml;
  // The not-checked-in store's leave balance and line, against the at-work store's.
  EXPECT_NE(xml.find("Text &quot;21&quot; → &quot;18&quot;"), std::string::npos) << xml;
  EXPECT_NE(xml.find("colour of Text &quot;لم تسجّل حضورك بعد&quot;"), std::string::npos) << xml;

  const std::string page = readFile(report_ / "index.html");
  const auto failureAt = page.find("id=\"snapshot-" + medium + "\"");
  const auto passesAt = page.find("id=\"passes\"");
  ASSERT_NE(failureAt, std::string::npos);
  EXPECT_LT(failureAt, passesAt);
  // The failures list their drawn surfaces' findings too: the brand initial's white on the mint,
  // exempt as decoration, with the snapshot it is in.
  const auto findingsAt = page.find("id=\"failure-findings\"", failureAt);
  EXPECT_LT(findingsAt, passesAt);
  const auto contrastAt = page.find("<strong>contrast</strong> the text “ت”", findingsAt);
  EXPECT_LT(contrastAt, passesAt);
  EXPECT_EQ(page.rfind("<span class=\"severity info\">", contrastAt),
            page.rfind("<li>", contrastAt) + 4);
  EXPECT_LT(page.find("href=\"#snapshot-" + medium + "\"", contrastAt), passesAt);
  for (const char* role : {"reference", "actual", "diff"}) {
    const std::string image = "images/" + medium + "." + role + ".png";
    EXPECT_NE(page.find("src=\"" + image + "\""), std::string::npos) << role;
    EXPECT_EQ(readFile(report_ / image).substr(1, 3), "PNG") << role;
  }
}

TEST_F(SnapshotGateTest, AReferenceFromAnotherRendererIsSaidFirst) {
  recordAll();
  std::string renderer = readFile(references_ / "renderer.json");
  renderer =
      std::regex_replace(renderer, std::regex("\"Pango\": \"[^\"]+\""), "\"Pango\": \"1.0.0\"");
  writeFile(references_ / "renderer.json", renderer);
  // Matching pixels still pass; the difference of renderer is said.
  const Outcome matching = gate("verify");
  EXPECT_EQ(matching.status, 0) << matching.err;
  EXPECT_NE(matching.err.find("Pango 1.0.0 → "), std::string::npos) << matching.err;

  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  const fs::path junit = scratch_ / "junit.xml";
  EXPECT_EQ(gate("verify", {"--junit", junit.string()}).status, 1);
  EXPECT_NE(readFile(junit).find("<failure message=\"differs: Pango 1.0.0 → "), std::string::npos)
      << readFile(junit);
}

// References recorded before the rasteriser's hinting was recorded are told apart from ours.
TEST_F(SnapshotGateTest, AReferenceWithoutItsHintingSaysSo) {
  recordAll();
  std::string renderer = readFile(references_ / "renderer.json");
  ASSERT_NE(renderer.find("\"hinting\": \"none\""), std::string::npos) << renderer;
  renderer = std::regex_replace(renderer, std::regex(",\\s*\"hinting\": \"none\""), "");
  writeFile(references_ / "renderer.json", renderer);
  const Outcome matching = gate("verify");
  EXPECT_EQ(matching.status, 0) << matching.err;
  EXPECT_NE(matching.err.find("hinting unrecorded → none"), std::string::npos) << matching.err;
}

TEST_F(SnapshotGateTest, BadInputIsOneLineAndChangesNoReference) {
  recordAll();
  const std::string small = std::string(kSmall);
  writeFile(references_ / (small + ".png"),
            readFile(references_ / (small + ".png")).substr(0, 200));  // cut short
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")).substr(0, 0));  // empty
  fs::copy_file(references_ / (small + ".json"), scratch_ / "kept.json");
  const auto before = contents(references_);

  const fs::path notJson = scratch_ / "not-json.json";
  writeFile(notJson, "{devices: [");
  const fs::path unknownDevice = scratch_ / "device.json";
  writeFile(unknownDevice, R"({"devices": ["iphone-3g"]})");
  const fs::path unknownSize = scratch_ / "size.json";
  writeFile(unknownSize, R"({"textSizes": ["huge"]})");
  const fs::path unknownLocale = scratch_ / "locale.json";
  writeFile(unknownLocale, R"({"locales": ["en US"]})");
  const fs::path notAFolder = scratch_ / "kept.json";

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{"verify", "--references", references_.string(), "--suite", notJson.string()},
       2,
       "not-json.json: not JSON"},
      {{"verify", "--references", references_.string(), "--suite", unknownDevice.string()},
       2,
       "unknown device \"iphone-3g\""},
      {{"verify", "--references", references_.string(), "--suite", unknownSize.string()},
       2,
       "unknown text size \"huge\""},
      {{"verify", "--references", references_.string(), "--suite", unknownLocale.string()},
       2,
       "locale.json: locales:"},
      {{"verify", "--references", references_.string(), "--record", "sometimes"},
       2,
       "--record: unknown mode"},
      {{"verify", "--references", references_.string(), "--precision", "1.5"}, 2, "--precision"},
      {{"verify", "--references", notAFolder.string()}, 1, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }

  // Unreadable references fail their snapshots by name; nothing is rewritten without a mode.
  const fs::path junit = scratch_ / "junit.xml";
  EXPECT_EQ(gate("verify", {"--junit", junit.string()}).status, 1);
  const std::string xml = readFile(junit);
  EXPECT_NE(xml.find(small + ".png is not a readable PNG"), std::string::npos) << xml;
  EXPECT_NE(xml.find(std::string(kMedium) + ".png is not a readable PNG"), std::string::npos);
  EXPECT_EQ(contents(references_), before);
}

TEST_F(SnapshotGateTest, AReferenceOfAnotherSizeFailsWithBothSizes) {
  recordAll();
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kSmall) + ".png")));
  const Outcome result = gate("verify", {"--record", "never"});
  EXPECT_EQ(result.status, 1);
  const std::string page = readFile(report_ / "index.html");
  EXPECT_NE(page.find("image size 474×474 → 1014×474 px"), std::string::npos) << page;
  // Each image is shown at its own size in points, the diff at the size of both.
  const std::string medium = std::string(kMedium);
  for (const auto& [role, size] : {std::pair{"reference", "width=\"158\" height=\"158\""},
                                   std::pair{"actual", "width=\"338\" height=\"158\""},
                                   std::pair{"diff", "width=\"338\" height=\"158\""}}) {
    EXPECT_NE(page.find(std::string("alt=\"") + role + " of " + medium + "\" " + size),
              std::string::npos)
        << role;
  }
}

// Scenario folders whose names differ only in what a file name cannot hold, and one named as
// the run's own store is called on the page: every one keeps snapshots of its own.
TEST_F(SnapshotGateTest, ScenarioNamesThatLookAlikeKeepSnapshotsOfTheirOwn) {
  for (const char* name : {"a b", "a-b", "a_b", "current store"}) {
    fs::copy(kExamples / "scenarios" / "at-work", scratch_ / "scenarios" / name,
             fs::copy_options::recursive);
  }
  const fs::path gallery = scratch_ / "gallery";
  const Outcome drawn = run({"gallery", "--out", gallery.string(), "--scenarios",
                             (scratch_ / "scenarios").string(), "--suite", suite_.string()});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::size_t widgets = 0;
  for (const auto& item : fs::directory_iterator(gallery)) {
    widgets += item.path().filename().string().starts_with("widget-");
  }
  EXPECT_EQ(widgets, 7u * 2);  // the run's store and six scenarios, two families each

  // The names stay the same from run to run: a second record finds every reference in place.
  recordAll();
  const auto first = contents(references_);
  recordAll();
  EXPECT_EQ(contents(references_), first);
  EXPECT_EQ(first.size(), (7u * 2 + 5) * 2 + 1);
}

TEST_F(SnapshotGateTest, VersionNamesTheRendererTheGateRecords) {
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_TRUE(version.out.starts_with("toval-widgets ")) << version.out;
  for (const char* library : {"\nPango ", "\nHarfBuzz ", "\nCairo ", "\nFreeType ", "\nICU "}) {
    EXPECT_NE(version.out.find(library), std::string::npos) << library;
  }
  EXPECT_NE(version.out.find("NotoSansArabicUI-Regular.ttf"), std::string::npos);

  recordAll();
  const nlohmann::json recorded = nlohmann::json::parse(readFile(references_ / "renderer.json"));
  EXPECT_NE(version.out.find("Pango " + recorded["libraries"]["Pango"].get<std::string>() + "\n"),
            std::string::npos);
}

// The report opened from the file system in a real browser: the failure comes first with its three
// images side by side, loaded at their size in points; the passes are folded away.
TEST_F(SnapshotGateTest, TheReportShowsTheFailureFirstInABrowser) {
  recordAll();
  const std::string medium = std::string(kMedium);
  writeFile(references_ / (medium + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  ASSERT_EQ(gate("verify", {"--record", "never"}).status, 1);

  toval::testing_support::HeadlessChromium browser({.width = 1200, .height = 900});
  browser.load(toval::testing_support::fileUrl(report_ / "index.html"));
  // The images load lazily, as they come into view: the failure's are in view at the top.
  const nlohmann::json page = browser.evaluate(R"((async () => {
    const passes = document.getElementById('passes');
    const first = document.querySelector('article.failure details.snapshot');
    const shown = [...first.querySelectorAll('.view.side img')];
    await Promise.all(shown.map(img => img.decode().catch(() => null)));
    const images = shown.map(img => ({
      alt: img.alt, loaded: img.complete && img.naturalWidth > 0,
      natural: img.naturalWidth, shown: img.getBoundingClientRect().width}));
    return {
      first: first.querySelector('.name').textContent,
      open: first.open,
      failures: document.querySelectorAll('article.failure').length,
      firstBeforePasses:
          (first.compareDocumentPosition(passes) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
      passesOpen: passes.open,
      passesVisible: passes.querySelector('li').checkVisibility(),
      passed: passes.querySelectorAll('.names li').length,
      images};
  })())");
  EXPECT_EQ(page["first"], medium);
  EXPECT_EQ(page["open"], true);
  EXPECT_EQ(page["failures"], 1);
  EXPECT_EQ(page["firstBeforePasses"], true);
  EXPECT_EQ(page["passesOpen"], false);
  EXPECT_EQ(page["passesVisible"], false);
  EXPECT_EQ(page["passed"], 10);
  ASSERT_EQ(page["images"].size(), 3u);
  for (const auto& image : page["images"]) {
    EXPECT_TRUE(image["loaded"].get<bool>()) << image["alt"];
    EXPECT_EQ(image["natural"], 1014) << image["alt"];
    EXPECT_NEAR(image["shown"].get<double>(), 338, 0.5) << image["alt"];
  }
}

}  // namespace
