// Runs the built executable's commands about time, `sweep` and `simulate`, as their users do, and
// checks what they write and exit with.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/executable_run.hpp"
#include "tests/support/headless_chromium.hpp"
#include "tests/support/parsed_json.hpp"
#include "tests/support/shell_text.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both this and the check-in below feed tests throughout. `kFiveHours` is built from it at
// start-up, so this definition has to stay above that one: globals of one file are initialised in
// the order they are written.
const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";
// The timer counts from this instant, so an expected time is this plus the elapsed seconds: 36000
// seconds later is 15:30:00Z, the instant the first sweep test looks for in its error.
constexpr const char* kCheckIn = "2026-12-18T05:30:00Z";

using toval_test::Outcome;
using toval_test::parsedJson;
using toval_test::readFile;

// Reads width and height from the PNG header, whose fields sit at fixed places: 8 bytes of
// signature, 4 of chunk length and 4 of chunk type put the width at byte 16 and the height at byte
// 20. Bytes that are too short or carry no PNG mark give {0, 0}, which is why callers check for a
// size above 0.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
  const auto word = [&](std::size_t at) {
    // PNG numbers are big-endian. Each byte goes through uint8_t first because a plain char may be
    // signed: 0x90 would otherwise widen to 0xFFFFFF90 and spoil the higher bytes of the sum.
    return (unsigned(std::uint8_t(bytes[at])) << 24) |
           (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
           (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
  };
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  return {word(16), word(20)};
}

// The frame count an animated PNG's acTL chunk declares; 0 without one.
unsigned animationFrames(const std::string& bytes) {
  // The frame count is the four bytes right after the chunk's type, so `at + 4` to `at + 7` must
  // exist; the bound below guarantees that before they are read.
  const std::size_t at = bytes.find("acTL");
  if (at == std::string::npos || at + 8 > bytes.size()) return 0;
  return (unsigned(std::uint8_t(bytes[at + 4])) << 24) |
         (unsigned(std::uint8_t(bytes[at + 5])) << 16) |
         (unsigned(std::uint8_t(bytes[at + 6])) << 8) | unsigned(std::uint8_t(bytes[at + 7]));
}

// Gives each test its own scratch folder and runs the executable under one locale and time zone,
// so that what it writes does not depend on the settings of the machine. Tests pass the folder, or
// one below it, as the output and then read the JSON listing and the images back from disk.
class TimeCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side apart. Process ids are
    // used again, so whatever an earlier run left under the same name is removed before the folder
    // is made.
    scratch_ =
        fs::temp_directory_path() / ("toval-time-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  Outcome run(const std::vector<std::string>& arguments) const { return runAfter("", arguments); }

  // The same after shell commands (limits, traps) that apply to the run alone.
  Outcome runAfter(const std::string& setup, const std::vector<std::string>& arguments) const {
    // The options common to the commands come before the command itself. A test that needs another
    // one, such as --text-size or --device, therefore puts it at the front of `arguments`, ahead
    // of "sweep".
    std::vector<std::string> words{"--locale", "ar", "--time-zone", "Asia/Riyadh"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return toval_test::runProgram(TOVAL_WIDGETS_EXE, words, {.setup = setup});
  }

  // The sweep's presentations by name.
  static std::map<std::string, json> presentations(const fs::path& out) {
    // Reads the listing a sweep leaves in `out` and keys its entries by presentation. Two entries
    // of one name would collapse into one here, so tests that compare the map's size also catch a
    // duplicate.
    std::map<std::string, json> byName;
    const json sweep = parsedJson(readFile(out / "sweep.json"));
    EXPECT_EQ(sweep["schemaVersion"], 1);
    for (const json& presentation : sweep["presentations"]) {
      byName[presentation["presentation"].get<std::string>()] = presentation;
    }
    return byName;
  }

  // Gathers one field across the frames so that a whole sweep compares in a single expectation.
  // The values stay JSON, which lets null stand beside strings. The key must be in each frame,
  // because operator[] on a const json has no defined result for a missing one.
  static std::vector<json> column(const json& frames, const char* key) {
    std::vector<json> values;
    for (const json& frame : frames) values.push_back(frame[key]);
    return values;
  }

  fs::path scratch_;
};

TEST_F(TimeCommandsTest, SweepFramesEveryChangeOfTheTimersLengthAndJudgesItsFit) {
  const fs::path out = scratch_ / "sweep";
  const Outcome result =
      run({"sweep", "--check-in", kCheckIn, "--presentation", "all", "--out", out});
  // The expanded timer needs 80 points at ten hours and has 72: the first misfit, named.
  EXPECT_EQ(result.status, 1);
  // Searching from `size() - 2` skips the newline that ends the output and finds the one before
  // the last line: in "a\nb\n" the search starts at 2, finds 1 and yields "b\n". With a single
  // line rfind gives npos, and adding 1 wraps it to 0, so the whole text is taken.
  const std::string lastLine = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
  EXPECT_NE(lastLine.find("expanded does not fit at 2026-12-18T15:30:00.000Z"), std::string::npos)
      << result.err;
  // An rfind limited to position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(lastLine.rfind("toval-widgets: error: expanded does not fit", 0), 0u) << lastLine;
  // Every file written before it is counted, the animations too: "[n/N] name".
  std::vector<std::string> lines;
  // What precedes the error line should be progress lines alone, one per written file.
  std::istringstream err(result.err.substr(0, result.err.size() - lastLine.size()));
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  std::set<std::string> reported;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The total is taken from the number of lines printed, so a counter that promises more or
    // fewer files than it reports fails here, as does one that skips or repeats a number.
    const std::string counter =
        "[" + std::to_string(i + 1) + "/" + std::to_string(lines.size()) + "] ";
    // This has to assert, since the substr below would throw on a line shorter than its counter.
    ASSERT_EQ(lines[i].rfind(counter, 0), 0u) << lines[i];
    reported.insert(lines[i].substr(counter.size()));
  }
  std::set<std::string> files;
  for (const auto& item : fs::directory_iterator(out)) files.insert(item.path().filename());
  // The listing is written but not counted in the progress lines, so it is left out before the two
  // sets are compared.
  files.erase("sweep.json");
  EXPECT_EQ(reported, files);
  EXPECT_TRUE(reported.contains("expanded-animated.png"));

  const auto swept = presentations(out);
  // Five entries are required before going on, as `swept.at` throws for a presentation that is not
  // there.
  ASSERT_EQ(swept.size(), 5u);
  // Elapsed seconds at which the timer's text gets longer, plus the end of the range: 600 is
  // 10:00, 3600 is 1:00:00 and 36000 is 10:00:00. At 72000 the text reaches 20:00:00 and stays
  // there, so the last frame, at 21 hours, shows the same text.
  const std::vector<json> dayOfTimer = {0, 600, 3600, 36000, 72000, 75600};
  struct Case {
    std::string presentation;
    std::vector<json> elapsed, text, fits;
    double slotWidth;
  };
  // The first three presentations show the timer and get a frame at each change of it. The last
  // two have no timer text, so they get just the two ends of the range. Expanded is the one with
  // misfits, from ten hours on, and they alone account for the exit status of 1.
  const std::vector<Case> cases = {
      {"lock-screen",
       dayOfTimer,
       {"0:00", "10:00", "1:00:00", "10:00:00", "20:00:00", "20:00:00"},
       {true, true, true, true, true, true},
       84},
      {"expanded",
       dayOfTimer,
       {"0:00", "10:00", "1:00:00", "10:00:00", "20:00:00", "20:00:00"},
       {true, true, true, false, false, false},
       72},
      {"compact-trailing",
       dayOfTimer,
       {"0:00", "10:00", "1:00:00", "10:00:00", "20:00:00", "20:00:00"},
       {true, true, true, true, true, true},
       46},
      {"compact-leading", {0, 75600}, {nullptr, nullptr}, {true, true}, 0},
      {"minimal", {0, 75600}, {nullptr, nullptr}, {true, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presentation);
    const json& presentation = swept.at(c.presentation);
    const json& frames = presentation["frames"];
    EXPECT_EQ(column(frames, "elapsed"), c.elapsed);
    EXPECT_EQ(column(frames, "text"), c.text);
    EXPECT_EQ(column(frames, "fits"), c.fits);
    for (const json& frame : frames) {
      // A width of 0 in the table means that the slot is not checked, as for the presentations
      // without timer text.
      if (c.slotWidth > 0) {
        EXPECT_EQ(frame["slot"]["width"], c.slotWidth);
      }
      EXPECT_GT(pngSize(readFile(out / frame["image"].get<std::string>())).first, 0u);
    }
    // The animation must hold one frame per listed frame: six for the timer's presentations and
    // two for the others.
    EXPECT_EQ(animationFrames(readFile(out / presentation["animation"].get<std::string>())),
              frames.size());
    EXPECT_GT(pngSize(readFile(out / presentation["strip"].get<std::string>())).first, 0u);
  }
  // Index 3 is the frame at 36000 seconds. The timer wraps onto a second line and stays within the
  // 72 points of its slot, so its width alone would not reveal the misfit.
  const json& tenHours = swept.at("expanded")["frames"][3];
  EXPECT_EQ(tenHours["lines"], 2);
  EXPECT_LE(tenHours["timerFrame"]["width"].get<double>(), 72);
}

TEST_F(TimeCommandsTest, SweepVerdictsFollowTheTextSize) {
  struct Case {
    std::string textSize;
    int status;
    std::map<std::string, bool> fitsAtTenHours;
  };
  // The two sizes lie on either side of the default one, where expanded alone misfits at ten
  // hours: at the smaller size it fits as well and the run exits 0, at the larger size the other
  // two misfit too.
  const std::vector<Case> cases = {
      {"xSmall", 0, {{"lock-screen", true}, {"expanded", true}, {"compact-trailing", true}}},
      {"xxxLarge", 1, {{"lock-screen", false}, {"expanded", false}, {"compact-trailing", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textSize);
    const fs::path out = scratch_ / c.textSize;
    const Outcome result = run({"--text-size", c.textSize, "sweep", "--check-in", kCheckIn,
                                "--presentation", "all", "--out", out});
    EXPECT_EQ(result.status, c.status) << result.err;
    const auto swept = presentations(out);
    for (const auto& [presentation, fits] : c.fitsAtTenHours) {
      // The verdict is read by position, so this confirms that position 3 is the ten-hour frame at
      // this text size as well.
      EXPECT_EQ(swept.at(presentation)["frames"][3]["elapsed"], 36000) << presentation;
      EXPECT_EQ(swept.at(presentation)["frames"][3]["fits"], fits) << presentation;
    }
  }
  // The compact timer wraps out of the island: below it, not only narrower than its text.
  const json frame = presentations(scratch_ / "xxxLarge").at("compact-trailing")["frames"][3];
  EXPECT_NE(frame["misfit"].get<std::string>().find("outside the presentation"), std::string::npos)
      << frame;
}

TEST_F(TimeCommandsTest, SweepRangeIsMeasuredFromTheTimersStart) {
  struct Case {
    std::vector<std::string> range;
    std::vector<json> elapsed, text;
  };
  // A sweep frames both ends of its range and each change of length between them. From 30m to 2h
  // that is 1800, the hour at 3600, and 7200, which is there only as the end. From -5m the text is
  // already 0:00, so reaching 0 changes nothing and adds no frame. Equal ends give one frame, not
  // two.
  const std::vector<Case> cases = {
      {{"--from", "30m", "--to", "2h"}, {1800, 3600, 7200}, {"30:00", "1:00:00", "2:00:00"}},
      {{"--from", "-5m", "--to", "10m"}, {-300, 600}, {"0:00", "10:00"}},
      {{"--from", "1h", "--to", "1h"}, {3600}, {"1:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range[1] + " to " + c.range[3]);
    const fs::path out = scratch_ / "range";
    std::vector<std::string> arguments = {
        "sweep", "--state", "-", "--presentation", "compact-trailing", "--out", out};
    // Index 2 is the value of --state, so an argument put before it in the list above would shift
    // it. The timer's start comes from this state file here, not from --check-in.
    arguments[2] = (kExamples / "states" / "at-work.json").string();
    arguments.insert(arguments.end(), c.range.begin(), c.range.end());
    const Outcome result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const json frames = presentations(out).at("compact-trailing")["frames"];
    EXPECT_EQ(column(frames, "elapsed"), c.elapsed);
    EXPECT_EQ(column(frames, "text"), c.text);
    // The cases share one folder name, so it is cleared to let the next one start without a
    // listing or images from this one.
    fs::remove_all(out);
  }
}

TEST_F(TimeCommandsTest, SweepRefusesBadInputBeforeDrawingAnything) {
  struct Case {
    std::string label;
    std::vector<std::string> arguments;
    int status;
  };
  // Arguments that make no sense exit with 2. A presentation the chosen device does not have is
  // well-formed input that cannot be drawn, and exits with 1.
  const std::vector<Case> cases = {
      {"range ends before it starts", {"--from", "2h", "--to", "1h"}, 2},
      {"range ends before the default start", {"--to", "-1m"}, 2},
      {"not a duration", {"--to", "ten hours"}, 2},
      {"units out of order", {"--to", "30m1h"}, 2},
      {"unknown presentation", {"--presentation", "banner"}, 2},
      {"no island on the device", {"--presentation", "minimal", "--device", "iphone-13-mini"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path out = scratch_ / "out";
    std::vector<std::string> arguments;
    std::vector<std::string> command = {"sweep", "--check-in", kCheckIn, "--out", out.string()};
    bool presentationGiven = false;
    // Arguments are taken as pairs of option and value, so a case must list an even number of
    // them. --device belongs before the command and the rest after it: the last case becomes
    // "--device iphone-13-mini sweep ... --presentation minimal".
    for (std::size_t i = 0; i < c.arguments.size(); i += 2) {
      if (c.arguments[i] == "--device") {
        arguments.insert(arguments.end(), {c.arguments[i], c.arguments[i + 1]});
      } else {
        command.insert(command.end(), {c.arguments[i], c.arguments[i + 1]});
        presentationGiven = presentationGiven || c.arguments[i] == "--presentation";
      }
    }
    // A case that does not choose a presentation gets a valid one, so that its own bad argument is
    // what the run refuses.
    if (!presentationGiven) command.insert(command.end(), {"--presentation", "expanded"});
    arguments.insert(arguments.end(), command.begin(), command.end());
    const Outcome result = run(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // A single newline means the error line and no progress line before it; together with the
    // missing folder below, it shows that nothing was drawn.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(TimeCommandsTest, SweepOfAllOnADeviceWithoutAnIslandIsTheLockScreen) {
  const fs::path out = scratch_ / "mini";
  // Asking for "all" drops what the device cannot show and succeeds, whereas naming such a
  // presentation outright is refused in the test above.
  const Outcome result = run({"--device", "iphone-13-mini", "sweep", "--check-in", kCheckIn,
                              "--presentation", "all", "--out", out});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto swept = presentations(out);
  ASSERT_EQ(swept.size(), 1u);
  EXPECT_EQ(swept.begin()->first, "lock-screen");
}

// Every file under `root` with its bytes, to show a run changed none.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
  // Keys are full paths, so two results compare only when taken from the same root. A file added
  // or removed shows as a differing key, an edited one as differing bytes. Folders are not
  // recorded.
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files[item.path().string()] = readFile(item.path());
  }
  return files;
}

TEST_F(TimeCommandsTest, SimulateReloadsByPolicyAndByTheAppAndFindsTheStaleWindows) {
  const fs::path store = kExamples / "scenarios" / "not-checked-in";
  const auto before = filesUnder(store);
  const fs::path events = scratch_ / "events.json";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the run reads it. The last two events share an instant and their order matters: the
  // deletion comes first, so the reload already sees it and no stale window opens.
  std::ofstream(events) << R"([
    {"at": "2026-12-18T04:30:00Z", "write": {"widget_att_state": "in", "widget_att_time": "07:30"}},
    {"at": "2026-12-18T05:00:30Z", "reload": true},
    {"at": "2026-12-18T06:10:00Z", "write": {"widget_leave": 17}},
    {"at": "2026-12-18T07:15:00Z", "delete": ["widget_att_time"]},
    {"at": "2026-12-18T07:15:00Z", "reload": true}
  ])";
  const fs::path out = scratch_ / "day";
  const Outcome result = run({"--containers", store.string(), "simulate", "--family", "small",
                              "--from", "2026-12-18T03:00:00Z", "--to", "2026-12-18T08:00:00Z",
                              "--events", events.string(), "--out", out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(filesUnder(store), before) << "the simulation wrote to the store it started from";

  const json day = parsedJson(readFile(out / "simulation.json"));
  EXPECT_EQ(day["schemaVersion"], 1);
  std::vector<std::pair<std::string, std::string>> reloads;
  for (const json& reload : day["reloads"]) {
    reloads.emplace_back(reload["at"], reload["reason"]);
    EXPECT_GT(pngSize(readFile(out / reload["image"].get<std::string>())).first, 0u);
  }
  // The write at 04:30 waits for the policy's 05:00; the reload asked at 05:00:30 restarts the
  // hourly policy from there.
  const std::vector<std::pair<std::string, std::string>> expectedReloads = {
      {"2026-12-18T03:00:00.000Z", "start"},  {"2026-12-18T04:00:00.000Z", "policy"},
      {"2026-12-18T05:00:00.000Z", "policy"}, {"2026-12-18T05:00:30.000Z", "event"},
      {"2026-12-18T06:00:30.000Z", "policy"}, {"2026-12-18T07:00:30.000Z", "policy"},
      {"2026-12-18T07:15:00.000Z", "event"},
  };
  EXPECT_EQ(reloads, expectedReloads);
  EXPECT_EQ(day["reloads"][0]["entry"]["attState"], "none");
  // The last reload comes at the same instant as the deletion and must already show the key as
  // gone.
  EXPECT_EQ(day["reloads"][6]["entry"]["attTime"], nullptr);

  std::vector<std::tuple<std::string, std::string, double>> stale;
  for (const json& window : day["stale"])
    stale.emplace_back(window["from"], window["to"], window["seconds"]);
  // A window runs from a write to the next reload: 04:30:00 to 05:00:00 is 1800 seconds, and
  // 06:10:00 to 07:00:30 is 3030. Their sum is the 4830 checked below.
  const std::vector<std::tuple<std::string, std::string, double>> expectedStale = {
      {"2026-12-18T04:30:00.000Z", "2026-12-18T05:00:00.000Z", 1800},
      {"2026-12-18T06:10:00.000Z", "2026-12-18T07:00:30.000Z", 3030},
  };
  EXPECT_EQ(stale, expectedStale);
  // In the second window the widget still shows the 21 it read before the write, while the store
  // already holds 17.
  EXPECT_EQ(day["stale"][1]["shown"]["leaveRemaining"], 21);
  EXPECT_EQ(day["stale"][1]["stored"]["leaveRemaining"], 17);
  EXPECT_EQ(day["staleSeconds"], 4830);
  EXPECT_GT(pngSize(readFile(out / "filmstrip.png")).first, 0u);
  // Images are numbered from 0, so the seventh reload is number 06.
  EXPECT_NE(readFile(out / "index.html").find("reload-06-"), std::string::npos);
}

TEST_F(TimeCommandsTest, SimulateRefusesBadInputAndChangesNothing) {
  const fs::path store = kExamples / "scenarios" / "not-checked-in";
  const auto before = filesUnder(store);
  struct Case {
    std::string label;
    std::string events;  // empty: no --events
    std::string from, to;
    std::vector<std::string> extra;
    std::string named = {};  // in the message
  };
  const std::string from = "2026-12-18T03:00:00Z", to = "2026-12-18T08:00:00Z";
  // Valid JSON apart from its depth once the closing brackets are added; the run has to end with
  // status 2 and one line of error, not with a crash.
  const std::string nested(200'000, '[');
  // Some cases sit just past a limit. 1 December to a second into 1 January is 31 days and 1
  // second. The oversized file is an empty array padded with 16 MiB of spaces, 2 bytes over with
  // its brackets, so its size is all that can be wrong with it. In the unknown action the first
  // event is good, and the list is still refused as a whole.
  const std::vector<Case> cases = {
      {"the day ends before it starts", "", to, from, {}},
      {"not an instant", "", "yesterday", to, {}},
      {"events not JSON", "[{", from, to, {}},
      {"an event outside the day",
       R"([{"at": "2026-12-18T09:00:00Z", "reload": true}])",
       from,
       to,
       {}},
      {"an unknown action",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"widget_leave": 3}},
           {"at": "2026-12-18T05:00:00Z", "upload": true}])",
       from,
       to,
       {}},
      {"a value no store holds",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"k": null}}])",
       from,
       to,
       {}},
      {"no such family", "", from, to, {"--family", "large"}},
      {"a suite that cannot be one",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"k": 1}}])",
       from,
       to,
       {"--suite", "../escape"}},
      {"a suite the widget never reads", "", from, to, {"--suite", "group.nope"}, "group.toval"},
      {"writes to a suite the widget never reads",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"widget_leave": 3}}])",
       from,
       to,
       {"--suite", "group.nope"},
       "the widget reads group.toval"},
      {"ten years", "", "2026-01-01T00:00:00Z", "2036-01-01T00:00:00Z", {}, "31 days"},
      {"a day past a month", "", "2026-12-01T00:00:00Z", "2027-01-01T00:00:01Z", {}, "31 days"},
      {"events nested 200,000 deep",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"k": )" + nested +
           std::string(nested.size(), ']') + "}}]",
       from,
       to,
       {},
       "nested deeper"},
      {"a key given twice",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"widget_leave": 3, "widget_leave": 4}}])",
       from,
       to,
       {},
       "\"widget_leave\""},
      {"a number beyond a double",
       R"([{"at": "2026-12-18T04:00:00Z", "write": {"widget_leave": 1e400}}])",
       from,
       to,
       {},
       "beyond the range of a double"},
      {"an events file past its bound",
       "[" + std::string(16 << 20, ' ') + "]",
       from,
       to,
       {},
       "events.json: is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path out = scratch_ / "day";
    std::vector<std::string> arguments = {"--containers", store.string(), "simulate",
                                          "--from",       c.from,         "--to",
                                          c.to,           "--out",        out.string()};
    if (!c.events.empty()) {
      std::ofstream(scratch_ / "events.json") << c.events;
      arguments.insert(arguments.end(), {"--events", (scratch_ / "events.json").string()});
    }
    // A family is supplied unless the case brings its own, and that is recognised only as the
    // first of the extra arguments.
    if (c.extra.empty() || c.extra[0] != "--family") {
      arguments.insert(arguments.end(), {"--family", "medium"});
    }
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const Outcome result = run(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    // This also lets the cases share one output path, as no case may leave a folder behind for the
    // next.
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_EQ(filesUnder(store), before);
}

// Every entry under `folder`, hidden ones included, with a file's bytes or a link's target.
std::map<std::string, std::string> entriesUnder(const fs::path& folder) {
  // Names are relative to `folder`, and a folder that does not exist gives an empty map. Comparing
  // before and after therefore works as well when the run should leave no folder at all.
  std::map<std::string, std::string> entries;
  if (!fs::exists(folder)) return entries;
  // The iterator is stepped by hand because stopping the descent is a call on the iterator, which
  // a range-for would hide.
  for (auto item = fs::recursive_directory_iterator(folder);
       item != fs::recursive_directory_iterator(); ++item) {
    const std::string name = item->path().lexically_relative(folder).string();
    // Links are tested first, since is_regular_file follows a link and would record the bytes of
    // its target as if they were in the folder.
    if (item->is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(item->path()).string();
      item.disable_recursion_pending();
    } else {
      entries[name] = item->is_regular_file() ? readFile(item->path()) : "<folder>";
    }
  }
  return entries;
}

// Ends with --out so that `plus` can add the folder. Tests change it by position, index 4 for the
// family and index 8 for the end of the day, so a new argument must not shift those. Both ends
// reload, which makes six hourly reloads from 03:00 to 08:00.
const std::vector<std::string> kFiveHours = {"--containers",
                                             (kExamples / "scenarios" / "not-checked-in").string(),
                                             "simulate",
                                             "--family",
                                             "small",
                                             "--from",
                                             "2026-12-18T03:00:00Z",
                                             "--to",
                                             "2026-12-18T08:00:00Z",
                                             "--out"};

// Takes the list by value, so the shared `kFiveHours` stays as it is.
std::vector<std::string> plus(std::vector<std::string> arguments, const std::string& last) {
  arguments.push_back(last);
  return arguments;
}

TEST_F(TimeCommandsTest, SimulateWritesAllItsFilesOrLeavesTheFolderAsItWas) {
  struct Case {
    std::string label;
    std::string setup;                         // shell commands before the run
    std::map<std::string, std::string> there;  // in the output folder before the run
    std::string named;                         // in the error
  };
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  // Writing past the file-size limit normally kills a process with SIGXFSZ. The trap ignores that
  // signal, which carries over to the program the shell starts, so the write fails with "File too
  // large" instead and the program has to clean up by itself.
  const Case cases[] = {
      // The first images fit and the filmstrip does not: what was written goes.
      {"a write the file-size limit refuses", "trap '' XFSZ; ulimit -f 40", {}, "File too large"},
      {"the user's own index.html", "", {{"index.html", "mine"}}, "index.html"},
      {"a simulation.json that is not ours", "", {{"simulation.json", deep}}, "simulation.json"},
      {"a simulation.json that is not a listing",
       "",
       {{"simulation.json", "{}"}},
       "simulation.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder that is not there yet, under one that is not either, or the user's own folder.
    const fs::path out = c.there.empty() ? scratch_ / "made" / "day" : scratch_ / "day";
    for (const auto& [name, bytes] : c.there) {
      fs::create_directories(out);
      std::ofstream(out / name, std::ios::binary) << bytes;
    }
    const auto before = entriesUnder(scratch_ / (c.there.empty() ? "made" : "day"));
    const Outcome result = runAfter(c.setup, plus(kFiveHours, out.string()));
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string last = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
    EXPECT_EQ(last.rfind("toval-widgets: error: ", 0), 0u) << result.err;
    EXPECT_NE(last.find(c.named), std::string::npos) << last;
    // The message must not show a name with ".toval-" in it. The scratch folder's own name does
    // not match by accident, because its "toval-" follows a slash.
    EXPECT_EQ(last.find(".toval-"), std::string::npos) << last;
    EXPECT_EQ(entriesUnder(scratch_ / (c.there.empty() ? "made" : "day")), before);
    EXPECT_EQ(fs::exists(scratch_ / "made"), false);
    // Clears the files this case put there; otherwise its index.html would still be present when
    // the next case tests simulation.json.
    fs::remove_all(scratch_ / "day");
  }
}

TEST_F(TimeCommandsTest, ARerunReplacesWhatTheEarlierRunListedAndNothingElse) {
  const fs::path day = scratch_ / "day";
  ASSERT_EQ(run(plus(kFiveHours, day.string())).status, 0);
  // What else the folder comes to hold: the user's files, one named as ours but not listed, a
  // listed image replaced by a link to a file elsewhere, and names in the listing that no
  // simulation writes.
  std::ofstream(day / "notes.txt") << "notes";
  std::ofstream(day / "reload-77-123456Z.png") << "unlisted";
  std::ofstream(scratch_ / "victim.png") << "victim";
  // The image has to go first, since a link cannot be made under a name that is taken. It is the
  // last of the six from the first run, numbered 05 at 08:00.
  fs::remove(day / "reload-05-080000Z.png");
  fs::create_symlink(scratch_ / "victim.png", day / "reload-05-080000Z.png");
  json listing = json::parse(readFile(day / "simulation.json"));
  for (const char* foreign : {"../victim.png", "notes.txt", "/etc/hostname"}) {
    listing["reloads"].push_back({{"image", foreign}});
  }
  // The listing is what the next run goes by when it removes earlier files, so the added names
  // test that a name in it is not enough to have a file deleted.
  std::ofstream(day / "simulation.json") << listing.dump();

  std::vector<std::string> twoHours = plus(kFiveHours, day.string());
  // With the day ending at 05:00 there are three reloads. Their images and the three fixed files
  // make the six names counted below.
  twoHours[8] = "2026-12-18T05:00:00Z";
  const Outcome rerun = run(twoHours);
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  std::set<std::string> listed = {"simulation.json", "index.html", "filmstrip.png"};
  const json relisted = json::parse(readFile(day / "simulation.json"));
  for (const json& reload : relisted["reloads"]) listed.insert(reload["image"].get<std::string>());
  EXPECT_EQ(listed.size(), 6u);
  std::set<std::string> expected = listed;
  // The link stays although the listing names it, and so does the unlisted image that looks like
  // one of ours. The earlier images 03 and 04 are not expected: the rerun must have removed them.
  expected.insert({"notes.txt", "reload-77-123456Z.png", "reload-05-080000Z.png"});
  std::set<std::string> there;
  for (const auto& [name, bytes] : entriesUnder(day)) there.insert(name);
  EXPECT_EQ(there, expected);
  EXPECT_TRUE(fs::is_symlink(day / "reload-05-080000Z.png"));
  EXPECT_EQ(readFile(scratch_ / "victim.png"), "victim");
  EXPECT_EQ(readFile(day / "notes.txt"), "notes");
  EXPECT_TRUE(fs::exists("/etc/hostname"));

  // A sweep of one presentation after a sweep of all of them.
  const fs::path sweep = scratch_ / "sweep";
  const std::vector<std::string> all = {"sweep", "--check-in", kCheckIn,      "--presentation",
                                        "all",   "--out",      sweep.string()};
  // Expanded misfits at ten hours, so the full sweep exits with 1, but it still leaves its files
  // and listing for the next sweep to replace.
  EXPECT_EQ(run(all).status, 1);
  std::ofstream(sweep / "notes.txt") << "notes";
  std::vector<std::string> one = all;
  // Index 4 is the value of --presentation.
  one[4] = "compact-trailing";
  ASSERT_EQ(run(one).status, 0);
  std::set<std::string> swept = {"sweep.json", "notes.txt"};
  for (const auto& [name, presentation] : presentations(sweep)) {
    swept.insert({presentation["animation"], presentation["strip"]});
    for (const json& frame : presentation["frames"])
      swept.insert(frame["image"].get<std::string>());
  }
  // Six frames, an animation, a strip, the listing and the user's notes make 10. The count also
  // shows that no two of these share a name.
  EXPECT_EQ(swept.size(), 10u);
  std::set<std::string> sweepThere;
  for (const auto& [name, bytes] : entriesUnder(sweep)) sweepThere.insert(name);
  EXPECT_EQ(sweepThere, swept);
}

TEST_F(TimeCommandsTest, ALongSimulationsFilmstripComesInPages) {
  const fs::path out = scratch_ / "days";
  std::vector<std::string> twoDays = plus(kFiveHours, out.string());
  // Changes the family and the end of the day in place. Two days of hourly reloads with both ends
  // included are 48 + 1 = 49 pictures, enough to need more than one page.
  twoDays[4] = "medium";
  twoDays[8] = "2026-12-20T03:00:00Z";
  const Outcome result = run(twoDays);
  ASSERT_EQ(result.status, 0) << result.err;
  const json day = json::parse(readFile(out / "simulation.json"));
  EXPECT_EQ(day["reloads"].size(), 49u);
  const json& pages = day["filmstripPages"];
  ASSERT_GE(pages.size(), 2u);
  // The single `filmstrip` entry names the first page, so a reader that knows only that entry
  // still finds a picture.
  EXPECT_EQ(pages[0], day["filmstrip"]);
  const std::string page = readFile(out / "index.html");
  for (const json& name : pages) {
    const auto [width, height] = pngSize(readFile(out / name.get<std::string>()));
    EXPECT_GT(width, 0u) << name;
    EXPECT_LE(height, 4096u) << name;
    EXPECT_NE(page.find("src=\"" + name.get<std::string>() + "\""), std::string::npos) << name;
  }
}

TEST_F(TimeCommandsTest, TheDaysPageShowsEveryLabelClearOfTheOthersAndEveryStaleWindow) {
  // Reloads three minutes apart, a stale window of 30 seconds and one of 10 at the day's end.
  json events = json::array();
  // Fourteen reloads from 05:00 to 05:39 crowd the labels together, which is what the overlap
  // checks below need.
  for (int minute = 0; minute < 40; minute += 3) {
    char at[32];
    std::snprintf(at, sizeof at, "2026-12-18T05:%02d:00Z", minute);
    events.push_back({{"at", at}, {"reload", true}});
  }
  events.push_back({{"at", "2026-12-18T06:10:00Z"}, {"write", {{"widget_leave", 17}}}});
  // This reload ends the first stale window after 30 seconds and moves the hourly ones to 07:10:30
  // and 08:10:30. With the latter outside the day, the write at 07:59:50 stays stale until the day
  // ends, 10 seconds later.
  events.push_back({{"at", "2026-12-18T06:10:30Z"}, {"reload", true}});
  events.push_back({{"at", "2026-12-18T07:59:50Z"}, {"write", {{"widget_leave", 16}}}});
  std::ofstream(scratch_ / "events.json") << events.dump();
  const fs::path out = scratch_ / "day";
  std::vector<std::string> arguments = plus(kFiveHours, out.string());
  arguments.insert(arguments.end(), {"--events", (scratch_ / "events.json").string()});
  ASSERT_EQ(run(arguments).status, 0);
  const json day = json::parse(readFile(out / "simulation.json"));
  ASSERT_EQ(day["stale"].size(), 2u);

  // As wide as a laptop's window, and narrower than the day is ever drawn.
  for (const int width : {1280, 700}) {
    SCOPED_TRACE(std::to_string(width) + " px");
    toval::testing_support::HeadlessChromium browser({.width = width, .height = 800});
    browser.load(toval::testing_support::fileUrl(out / "index.html"));
    // Measures the page as the browser laid it out. Each pair of labels is compared once, and
    // boxes that merely touch do not count as overlapping. The half pixel allowed at the day's
    // edges absorbs fractional layout. A label counts as cut when its text is wider than its box.
    const json seen = browser.evaluate(R"((() => {
      const day = document.querySelector('.day').getBoundingClientRect();
      const spans = [...document.querySelectorAll('.reload span')];
      const boxes = spans.map(s => s.getBoundingClientRect());
      let overlaps = 0;
      boxes.forEach((a, i) => boxes.slice(i + 1).forEach(b => {
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) ++overlaps;
      }));
      const stale = [...document.querySelectorAll('.stale')].map(s => s.getBoundingClientRect());
      const reloads = [...document.querySelectorAll('.reload')];
      return {
        overlaps,
        labelsOutsideTheDay: boxes.filter(b => b.left < day.left - 0.5 || b.right > day.right + 0.5).length,
        labelsCut: spans.filter(s => s.scrollWidth > s.clientWidth).length,
        labels: boxes.length,
        ticks: reloads.length,
        ticksTitled: reloads.filter(r => /^\d\d:\d\d:\d\dZ (start|policy|event)$/.test(r.title)).length,
        narrowestStale: Math.min(...stale.map(s => s.width)),
        staleOutsideTheDay: stale.filter(s => s.right > day.right + 0.5).length,
      };
    })())");
    EXPECT_EQ(seen["overlaps"], 0) << seen;
    EXPECT_EQ(seen["labelsOutsideTheDay"], 0) << seen;
    EXPECT_EQ(seen["labelsCut"], 0) << seen;
    // Without a minimum, a page that left its labels out would pass the three checks above. Not
    // every reload needs a label, but each needs a tick whose title gives its time and reason.
    EXPECT_GE(seen["labels"].get<int>(), 8) << seen;
    EXPECT_EQ(seen["ticks"], day["reloads"].size()) << seen;
    EXPECT_EQ(seen["ticksTitled"], day["reloads"].size()) << seen;
    // Drawn to scale, 10 seconds of a five-hour day would be about 0.7 pixels in 1280, so a short
    // window needs a least width to be seen. Widening one at the day's end could push it over the
    // edge, which the next check rules out.
    EXPECT_GE(seen["narrowestStale"].get<double>(), 3) << seen;
    EXPECT_EQ(seen["staleOutsideTheDay"], 0) << seen;
  }
}

TEST_F(TimeCommandsTest, ASuiteWithSweepsHasASnapshotPerFrameAndTheGalleryShowsItsStrip) {
  const fs::path suite = scratch_ / "suite.json";
  std::ofstream(suite) << R"({"schemes": ["dark"], "systemVersions": ["17.0"],
                              "elapsedTimes": [0], "sweeps": true})";
  const std::vector<std::string> world = {"--containers", (kExamples / "containers").string(),
                                          "--now", "2026-12-18T09:30:00Z"};
  std::vector<std::string> gallery = world;
  gallery.insert(gallery.end(),
                 {"gallery", "--suite", suite.string(), "--out", (scratch_ / "gallery").string()});
  const Outcome drawn = run(gallery);
  // Misfits do not fail a gallery: it exits 0 although three expanded frames do not fit, and
  // reports them in the strip's alternative text instead.
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string page = readFile(scratch_ / "gallery" / "index.html");
  for (const std::string presentation : {"lock-screen", "expanded", "compact-trailing"}) {
    SCOPED_TRACE(presentation);
    // The same six moments as in the sweep command's own test, written as hours and minutes in the
    // file names.
    for (const std::string elapsed : {"0h00m", "0h10m", "1h00m", "10h00m", "20h00m", "21h00m"}) {
      const std::string frame = "sweep-" + presentation + "-" + elapsed + ".png";
      EXPECT_GT(pngSize(readFile(scratch_ / "gallery" / frame)).first, 0u) << frame;
      EXPECT_NE(page.find(frame), std::string::npos) << frame;
    }
    EXPECT_GT(pngSize(readFile(scratch_ / "gallery" / ("sweep-" + presentation + ".png"))).first,
              0u);
  }
  // The minimal presentation has no timer text to sweep, so the suite makes no frames for it.
  EXPECT_FALSE(fs::exists(scratch_ / "gallery" / "sweep-minimal-0h00m.png"));
  EXPECT_NE(page.find("sweep-expanded.png\" alt=\"6 frames, 3 do not fit\""), std::string::npos);

  // The gate records and verifies the same frames.
  std::vector<std::string> record = world;
  record.insert(record.end(), {"record", "--suite", suite.string(), "--references",
                               (scratch_ / "references").string()});
  ASSERT_EQ(run(record).status, 0);
  EXPECT_TRUE(fs::exists(scratch_ / "references" / "sweep-expanded-10h00m.png"));
  std::vector<std::string> verify = record;
  // The four arguments of `world` come first, so index 4 is the command. The rest stays the same,
  // and verify checks against the references just recorded.
  verify[4] = "verify";
  EXPECT_EQ(run(verify).status, 0);

  // Overwrites the suite that `gallery` still points to. `sweeps` takes true or false, so a string
  // is bad input: status 2, with the field named.
  std::ofstream(suite) << R"({"sweeps": "yes"})";
  const Outcome refused = run(gallery);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("sweeps"), std::string::npos) << refused.err;
}

}  // namespace
