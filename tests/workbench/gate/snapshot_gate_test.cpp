// The snapshot gate as a team adopting it runs it: record, verify, the record modes, what a
// failure says (in words, in the report, in JUnit) and bad input, through the built executable.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/declared_png.hpp"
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
  const fs::path deep = scratch_ / "deep.json";
  writeFile(deep, "{\"devices\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
  const fs::path twice = scratch_ / "twice.json";
  writeFile(twice, R"({"devices": ["iphone-15-pro"], "devices": ["iphone-13-mini"]})");
  const fs::path twoSpellings = scratch_ / "two-spellings.json";
  writeFile(twoSpellings, R"({"elapsedTimes": [3720, 3720.0]})");
  const fs::path huge = scratch_ / "huge.json";
  writeFile(huge, R"({"elapsedTimes": [1e400]})");
  const fs::path longName = scratch_ / "long-name.json";
  writeFile(longName, "{\"devices\": [\"" + std::string(1'000'000, 'x') + "\"]}");
  const fs::path large = scratch_ / "large.json";
  writeFile(large, "{\"devices\": [\"" + std::string(10 << 20, 'x') + "\"]}");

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
      {{"verify", "--references", references_.string(), "--suite", deep.string()},
       2,
       "deep.json: nested deeper than 8 levels"},
      {{"verify", "--references", references_.string(), "--suite", twice.string()},
       2,
       "twice.json: the key \"devices\" is given twice"},
      {{"verify", "--references", references_.string(), "--suite", twoSpellings.string()},
       2,
       "two-spellings.json: elapsedTimes: 3720.0 is given twice"},
      {{"verify", "--references", references_.string(), "--suite", huge.string()},
       2,
       "huge.json: a number beyond the range of a double"},
      {{"record", "--references", references_.string(), "--suite", longName.string()},
       2,
       "long-name.json: devices: unknown device \"xxxx"},
      {{"gallery", "--out", (scratch_ / "gallery").string(), "--suite", large.string()},
       2,
       "--suite: " + large.string() + ": is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_LT(result.err.size(), 400u) << result.err.substr(0, 400);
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

// Whatever is put in a references folder under a reference's name fails that snapshot alone, by
// name, with the report and JUnit written; `--record failed` puts the reference right.
TEST_F(SnapshotGateTest, AHostileReferenceFailsOnlyItsOwnSnapshotAndIsRecordedAgain) {
  recordAll();
  const auto good = contents(references_);
  const std::string small = kSmall;
  const auto bytes = [](std::string written) {
    return [written](const fs::path& path) { writeFile(path, written); };
  };
  const auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  const auto endless = [](const fs::path& path) { fs::create_symlink("/dev/zero", path); };
  struct Case {
    const char* label;
    std::string file;
    std::function<void(const fs::path&)> make;
    int status;
    std::string says;
  };
  const Case cases[] = {
      // Decoded, these took 3.6 GB and 256 MB: told apart by their headers, they take nothing.
      {"a PNG declaring 30000×30000", small + ".png", bytes(toval_test::declaredPng(30000, 30000)),
       1, "image size 30000×30000 → 474×474 px"},
      {"a PNG declaring 8000×8000", small + ".png", bytes(toval_test::declaredPng(8000, 8000)), 1,
       "image size 8000×8000 → 474×474 px"},
      {"a PNG of its size cut short", small + ".png", bytes(toval_test::declaredPng(474, 474)), 1,
       small + ".png is not a readable PNG"},
      // Up to twice the drawing's sides a reference of another size is decoded for the report to
      // show (this one then fails to); past that it is not.
      {"a PNG of twice its width cut short", small + ".png",
       bytes(toval_test::declaredPng(948, 474)), 1, small + ".png is not a readable PNG"},
      {"a PNG just past twice its width", small + ".png", bytes(toval_test::declaredPng(949, 474)),
       1, "image size 949×474 → 474×474 px"},
      {"a FIFO as its PNG", small + ".png", fifo, 1, small + ".png is not a regular file"},
      {"/dev/zero as its PNG", small + ".png", endless, 1, small + ".png is not a regular file"},
      {"a document of the wrong type", small + ".json", bytes(R"({"tree":{"kind":5}})"), 1,
       small + ".json is not an inspect document"},
      {"a document nested 100,000 deep", small + ".json",
       bytes(R"({"size": {}, "accessibility": [], "tree": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}"),
       1, small + ".json is not an inspect document (nested deeper than"},
      {"a document of members of the wrong types", small + ".json",
       bytes(R"({"size": {"width": "wide"}, "url": 5, "accessibility": [7],
                 "tree": {"kind": 5, "frame": "x", "children": {"kind": "Text"}}})"),
       1, "differs: "},
      {"a document of 2 MiB", small + ".json",
       bytes(std::string(2 << 20, ' ') + good.at(small + ".json")), 1,
       small + ".json is larger than 1 MiB"},
      {"a FIFO as its document", small + ".json", fifo, 1, small + ".json is not a regular file"},
      {"/dev/zero as its document", small + ".json", endless, 1,
       small + ".json is not a regular file"},
      {"a FIFO as the renderer", "renderer.json", fifo, 0, "renderer.json is not a regular file"},
      {"/dev/zero as the renderer", "renderer.json", endless, 0,
       "renderer.json is not a regular file"},
  };
  const fs::path junit = scratch_ / "junit.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(references_);
    fs::create_directories(references_);
    for (const auto& [name, written] : good) {
      if (name != c.file) writeFile(references_ / name, written);
    }
    c.make(references_ / c.file);
    fs::remove(junit);

    const Outcome verified = gate("verify", {"--record", "never", "--junit", junit.string()});
    EXPECT_EQ(verified.status, c.status) << verified.err;
    const std::string xml = readFile(junit);
    EXPECT_NE((verified.err + xml).find(c.says), std::string::npos) << verified.err << xml;
    EXPECT_NE(verified.err.find(c.status == 0 ? "11 of 11 snapshots pass"
                                              : "1 of 11 snapshots fails (1 group), 10 pass"),
              std::string::npos)
        << verified.err;

    const Outcome repaired = gate("verify", {"--record", "failed"});
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(contents(references_), good);
    const Outcome again = gate("verify", {"--record", "never"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("renderer"), std::string::npos) << again.err;
  }
}

// A record stopped at any point leaves whole files that a record drew, in a folder that says it is
// ours, and the next record makes it the suite. References are written as they are compared,
// so the first snapshot reported is already in the folder.
TEST_F(SnapshotGateTest, ARecordStoppedEarlyLeavesWholeReferencesAndIsCompletedByTheNext) {
  recordAll();
  const auto good = contents(references_);
  const fs::path stopped = scratch_ / "stopped";

  std::vector<std::string> words = {TOVAL_WIDGETS_EXE,
                                    "--containers",
                                    (kExamples / "containers").string(),
                                    "--now",
                                    "2026-12-18T09:30:00Z",
                                    "--time-zone",
                                    "Asia/Riyadh",
                                    "--locale",
                                    "ar",
                                    "record",
                                    "--references",
                                    stopped.string(),
                                    "--scenarios",
                                    (scratch_ / "scenarios").string(),
                                    "--suite",
                                    suite_.string(),
                                    "--report",
                                    report_.string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err[1], STDERR_FILENO);
    ::close(err[0]);
    ::close(err[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err[1]);
  // Killed as soon as it says it has done one snapshot.
  std::string said;
  for (char c = 0; said.find('\n') == std::string::npos && ::read(err[0], &c, 1) == 1;) said += c;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(err[0]);
  ASSERT_TRUE(said.starts_with("[1/11] ")) << said;

  const std::string first = said.substr(7, said.find(':') - 7);
  auto left = contents(stopped);
  std::erase_if(left, [](const auto& file) { return file.first.starts_with("."); });
  EXPECT_TRUE(left.contains("renderer.json"));
  EXPECT_TRUE(left.contains(first + ".png")) << first;
  EXPECT_TRUE(left.contains(first + ".json")) << first;
  for (const auto& [name, written] : left) {
    EXPECT_EQ(written, good.at(name)) << name;
  }

  const Outcome completed = run({"record", "--references", stopped.string(), "--scenarios",
                                 (scratch_ / "scenarios").string(), "--suite", suite_.string(),
                                 "--report", report_.string()});
  EXPECT_EQ(completed.status, 0) << completed.err;
  auto recorded = contents(stopped);
  std::erase_if(recorded, [](const auto& file) { return file.first.starts_with("."); });
  EXPECT_EQ(recorded, good);
}

// A pair cut between its two files, as a record stopped between them leaves it, is no reference:
// it fails on CI, and a run that records missing references completes it.
TEST_F(SnapshotGateTest, HalfAPairIsAMissingReference) {
  recordAll();
  const auto good = contents(references_);
  for (const char* half : {".png", ".json"}) {
    SCOPED_TRACE(half);
    fs::remove(references_ / (std::string(kMedium) + half));
    const auto cut = contents(references_);
    const Outcome onCI = gate("verify", {}, "CI=true");
    EXPECT_EQ(onCI.status, 1);
    EXPECT_NE(onCI.err.find(std::string(kMedium) + ": no reference"), std::string::npos)
        << onCI.err;
    EXPECT_EQ(contents(references_), cut);
    const Outcome completed = gate("verify");
    EXPECT_EQ(completed.status, 1);
    EXPECT_NE(completed.err.find("recorded 1 new reference; run again"), std::string::npos)
        << completed.err;
    EXPECT_EQ(contents(references_), good);
  }
}

TEST_F(SnapshotGateTest, AReferenceThatCannotBeWrittenFailsItsSnapshotAlone) {
  recordAll();
  const auto good = contents(references_);
  const fs::path png = references_ / (std::string(kMedium) + ".png");
  fs::remove(png);
  fs::create_directories(png);
  fs::remove(references_ / (std::string(kSmall) + ".png"));
  fs::remove(references_ / (std::string(kSmall) + ".json"));
  const fs::path junit = scratch_ / "junit.xml";
  const Outcome recorded = gate("record", {"--junit", junit.string()});
  EXPECT_EQ(recorded.status, 1) << recorded.err;
  EXPECT_NE(readFile(junit).find("its reference cannot be recorded"), std::string::npos)
      << readFile(junit);
  EXPECT_TRUE(fs::is_directory(png));
  // The other snapshots were recorded: the folder is the suite but for that PNG.
  auto written = contents(references_);
  written.erase(png.filename().string());
  auto expected = good;
  expected.erase(png.filename().string());
  EXPECT_TRUE(written == expected);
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

// A scenario named with 36 Arabic letters made names whose files the file system refused.
TEST_F(SnapshotGateTest, AScenarioOfAnyNameIsDrawnRecordedAndVerified) {
  std::string arabic;
  for (int i = 0; i < 36; ++i) arabic += "ب";
  std::string longest;
  for (int i = 0; i < 127; ++i) longest += "ت";
  for (const std::string& name : {arabic, longest}) {
    fs::copy(kExamples / "scenarios" / "at-work", scratch_ / "scenarios" / name,
             fs::copy_options::recursive);
  }
  const fs::path gallery = scratch_ / "gallery";
  const Outcome drawn = run({"gallery", "--out", gallery.string(), "--scenarios",
                             (scratch_ / "scenarios").string(), "--suite", suite_.string()});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  recordAll();
  const auto first = contents(references_);
  EXPECT_EQ(first.size(), (5u * 2 + 5) * 2 + 1);
  // A report's images are the longest files of a name.
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  const Outcome failed = gate("verify", {"--record", "never"});
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_EQ(failed.err.find("cannot write"), std::string::npos) << failed.err;
  recordAll();
  EXPECT_EQ(contents(references_), first);
  EXPECT_EQ(gate("verify").status, 0);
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
