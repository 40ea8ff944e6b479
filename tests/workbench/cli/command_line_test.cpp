// Runs the built extension executable as the phone's hosts and its users do, and checks what it
// prints, writes and exits with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/executable_run.hpp"
#include "tests/support/headless_chromium.hpp"
#include "tests/support/parsed_json.hpp"
#include "tests/support/shell_text.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Starts the built program as a child process and checks its exit status, its two output streams
// and the files it leaves. The fixture gives each test a scratch folder; world() supplies the
// global options, plus() puts the command after them, and run() starts the program with the joined
// words. Many tests walk a table of cases through that path. Status 2 stands for bad usage, and 1
// for a request that failed or for what doctor finds under --strict. The last test opens a written
// gallery in a headless browser.
const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";
// The fixed present that expected dates are derived from. In Riyadh, three hours ahead of UTC, it
// is 12:30.
constexpr const char* kNow = "2026-12-18T09:30:00Z";

using toval_test::Outcome;
using toval_test::parsedJson;
using toval_test::readFile;

// Tests share nothing through the fixture: the framework makes a new object for each one, and
// SetUp gives it a folder that TearDown takes away again.
class CommandLineTest : public testing::Test {
 protected:
  // The process id and the test's name together keep tests that run at the same time out of each
  // other's folders. Removing the folder first matters when an earlier process with the same id
  // ended without its TearDown.
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-cli-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  // Runs after a failed assertion too, so a test may return early without cleaning up.
  void TearDown() override { fs::remove_all(scratch_); }

  // Input is passed as the program's standard input, which is how the cases with --state - hand
  // over their record.
  Outcome run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return runProgram(TOVAL_WIDGETS_EXE, arguments, input);
  }

  // `environment` is NAME=VALUE words, as sh takes them.
  Outcome runProgram(const fs::path& program, const std::vector<std::string>& arguments,
                     const std::string& input = "", const std::string& environment = "") const {
    return toval_test::runProgram(program, arguments, {.environment = environment, .input = input});
  }

  // Global options for a scenario's store at a fixed instant in Riyadh.
  std::vector<std::string> world(const std::string& scenario) const {
    // These are global options, so the command has to follow them; callers write plus(world(...),
    // {command, ...}). A case may begin with further global options such as --device, as long as
    // they still stand before its command.
    return {"--containers", (kExamples / "scenarios" / scenario).string(),
            "--now",        kNow,
            "--time-zone",  "Asia/Riyadh",
            "--locale",     "ar"};
  }

  // The first list is taken by value, so a list such as store or root can be extended many times
  // without changing. The order of the two arguments is the order of the words on the command
  // line.
  static std::vector<std::string> plus(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  fs::path scratch_;
};

// Width and height from a PNG's header chunk.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
  // PNG stores numbers with the highest byte first. The step through uint8_t keeps a byte of 0x80
  // or more from being sign-extended where char is signed. The bytes 00 00 01 DA give 1 × 256 +
  // 218 = 474.
  const auto word = [&](std::size_t at) {
    return (unsigned(std::uint8_t(bytes[at])) << 24) |
           (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
           (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
  };
  // The length is tested first so that both reads below stay inside the string. Anything that is
  // not a PNG comes back as 0 by 0, which no expected size in these tests matches.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  // Eight bytes of signature, four of chunk length and four of chunk type come before the width at
  // 16 and the height at 20.
  return {word(16), word(20)};
}

TEST_F(CommandLineTest, WidgetsListsTheHomeWidgetThenTheLiveActivity) {
  const Outcome result = run(plus(world("at-work"), {"widgets"}));
  ASSERT_EQ(result.status, 0) << result.err;
  const json widgets = parsedJson(result.out);
  // Stops the test here if the count differs, because the lines below index both elements.
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0]["kind"], "TovalHomeWidget");
  EXPECT_EQ(widgets[0]["name"], "توفال");
  EXPECT_EQ(widgets[0]["description"], "رصيد إجازتك وحضور اليوم في لمحة.");
  // Two plain strings make a JSON array. The library would build an object only if each element
  // were itself a pair starting with a string.
  EXPECT_EQ(widgets[0]["families"], json({"systemSmall", "systemMedium"}));
  EXPECT_EQ(widgets[0]["url"], "toval://attendance");
  EXPECT_EQ(widgets[1]["kind"], "AttendanceLiveActivityWidget");
  EXPECT_EQ(widgets[1]["activity"], "TovalAttendanceAttributes");
}

TEST_F(CommandLineTest, DataCommandsAnswerFromTheScenarioStore) {
  struct Case {
    std::string scenario;
    std::vector<std::string> command;
    json expected;  // the entry's fields other than its date
  };
  // The placeholder and the preview must give this sample even in the signed-out scenario, whose
  // plain snapshot has no balance and no attendance. That shows the sample does not come from the
  // store.
  const json sample = {
      {"leaveRemaining", 18}, {"attState", "in"}, {"attTime", "08:02"}, {"signedOut", false}};
  const std::vector<Case> cases = {
      {"signed-out", {"placeholder"}, sample},
      {"signed-out", {"snapshot", "--preview"}, sample},
      {"signed-out",
       {"snapshot"},
       {{"leaveRemaining", nullptr},
        {"attState", "none"},
        {"attTime", nullptr},
        {"signedOut", true}}},
      {"day-complete",
       {"snapshot"},
       {{"leaveRemaining", 18}, {"attState", "done"}, {"attTime", "16:05"}, {"signedOut", false}}},
      {"negative-balance",
       {"snapshot"},
       {{"leaveRemaining", -2}, {"attState", "none"}, {"attTime", nullptr}, {"signedOut", false}}},
      {"no-leave-balance",
       {"snapshot"},
       {{"leaveRemaining", nullptr},
        {"attState", "in"},
        {"attTime", "07:45"},
        {"signedOut", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario + " " + c.command.front());
    const Outcome result = run(plus(world(c.scenario), c.command));
    ASSERT_EQ(result.status, 0) << result.err;
    json entry = parsedJson(result.out);
    // The date is the --now instant in every case, so it is checked once here and then removed,
    // and the table compares the remaining fields exactly. A field added to the entry will
    // therefore fail every case until the table lists it.
    EXPECT_EQ(entry["date"], "2026-12-18T09:30:00.000Z");
    entry.erase("date");
    EXPECT_EQ(entry, c.expected);
  }
}

TEST_F(CommandLineTest, TimelineHoldsOneEntryReloadedAnHourLater) {
  const Outcome result = run(plus(world("at-work"), {"timeline"}));
  ASSERT_EQ(result.status, 0) << result.err;
  const json timeline = parsedJson(result.out);
  ASSERT_EQ(timeline["entries"].size(), 1u);
  EXPECT_EQ(timeline["entries"][0]["attState"], "in");
  EXPECT_EQ(timeline["entries"][0]["attTime"], "08:02");
  // The given present is 09:30 UTC, so one hour later is 10:30 UTC, whatever the time zone option
  // says.
  EXPECT_EQ(timeline["policy"]["after"], "2026-12-18T10:30:00.000Z");
}

TEST_F(CommandLineTest, RenderWritesAnImageOfTheFamilySizeAtThreeTimes) {
  struct Case {
    std::string family, device;
    unsigned width, height;
  };
  // Sizes are in pixels at three per point. On iphone-15-pro the small widget is 158 × 3 = 474 on
  // each side and the medium one is 338 × 3 = 1014 wide; on iphone-13-mini the medium one is 329 ×
  // 3 = 987 by 155 × 3 = 465.
  for (const Case& c :
       {Case{"small", "iphone-15-pro", 474, 474}, Case{"medium", "iphone-15-pro", 1014, 474},
        Case{"medium", "iphone-13-mini", 987, 465},
        // The name `widgets` lists the family under.
        Case{"systemMedium", "iphone-15-pro", 1014, 474}}) {
    SCOPED_TRACE(c.family + " on " + c.device);
    const fs::path out = scratch_ / (c.family + ".png");
    // The device is a global option and so goes before render, while the family and the output
    // path belong to render and go after it.
    const Outcome result = run(plus(
        world("at-work"), {"--device", c.device, "render", "--family", c.family, "--out", out}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(pngSize(readFile(out)), std::make_pair(c.width, c.height));
  }
  const fs::path svg = scratch_ / "widget.svg";
  // No format option is given: the extension of the output path alone makes this an SVG instead of
  // a PNG.
  ASSERT_EQ(run(plus(world("at-work"), {"render", "--family", "small", "--out", svg})).status, 0);
  EXPECT_NE(readFile(svg).find("<svg"), std::string::npos);
}

TEST_F(CommandLineTest, ActivityDrawsEveryPresentation) {
  for (const std::string presentation :
       {"lock-screen", "expanded", "compact-leading", "compact-trailing", "minimal"}) {
    SCOPED_TRACE(presentation);
    const fs::path out = scratch_ / (presentation + ".png");
    const Outcome result =
        run(plus(world("at-work"), {"activity", "--check-in", "2026-12-18T05:30:00Z",
                                    "--presentation", presentation, "--out", out}));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto [width, height] = pngSize(readFile(out));
    // No exact size is asked for here. A file that is not a PNG would be read as 0 by 0, so this
    // also proves that an image was written.
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
  }
  const fs::path fromRecord = scratch_ / "from-record.png";
  // With --state - the check-in comes as a JSON record on standard input and takes the place of
  // --check-in.
  EXPECT_EQ(run(plus(world("at-work"), {"activity", "--state", "-", "--presentation", "minimal",
                                        "--out", fromRecord}),
                R"({"checkInDate": 787728600})")
                .status,
            0);
  EXPECT_TRUE(fs::exists(fromRecord));
}

// The dynamic loader's own account of every file it maps and unmaps (LD_DEBUG=files) shows which
// engines a request brought in, and that ICU is gone before the drawing libraries come.
TEST_F(CommandLineTest, EachRequestLoadsOnlyTheEnginesItUses) {
  const std::string checkIn = "2026-12-18T05:30:00Z";
  // Holds no locale, time zone or instant, unlike world(). The two timeline cases differ just in
  // this, and so show that those options are what brings ICU in for a data request.
  const std::vector<std::string> store = {"--containers",
                                          (kExamples / "scenarios" / "at-work").string()};
  // The two flags say which module the run is expected to map. Each is checked against the
  // module's own file and the libraries it pulls in, so a false flag also proves the libraries
  // stayed out.
  struct Case {
    const char* label;
    std::vector<std::string> world;
    std::vector<std::string> arguments;
    bool drawing, internationalization;
  };
  const Case cases[] = {
      // Its names are in the locale's words: ICU reads the environment's locale.
      {"widgets", store, {"widgets"}, false, true},
      {"timeline", store, {"timeline"}, false, false},
      {"snapshot", store, {"snapshot", "--preview"}, false, false},
      {"placeholder", store, {"placeholder"}, false, false},
      {"defaults", store, {"defaults", "read", "group.toval"}, false, false},
      {"doctor",
       store,
       {"doctor", "--state", (kExamples / "states" / "at-work.json").string()},
       false,
       false},
      {"timeline, ICU checks locale and zone", world("at-work"), {"timeline"}, false, true},
      {"home render",
       world("at-work"),
       {"render", "--family", "medium", "--out", (scratch_ / "w.png").string()},
       true,
       true},
      {"home inspect", world("at-work"), {"inspect", "widget", "--family", "small"}, true, true},
      {"lock screen",
       world("at-work"),
       {"activity", "--check-in", checkIn, "--presentation", "lock-screen", "--out",
        (scratch_ / "a.png").string()},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // LD_DEBUG makes the dynamic loader write its log to standard error, so result.err below is
    // that log, and a failed request prints it whole.
    const Outcome result =
        runProgram(TOVAL_WIDGETS_EXE, plus(c.world, c.arguments), "", "LD_DEBUG=files");
    ASSERT_EQ(result.status, 0) << result.err;
    // The log is written in the order things happen, so a smaller position means an earlier event.
    // The order checks below rest on this.
    const auto at = [&](const std::string& text) { return result.err.find(text); };
    const auto mapped = [&](const std::string& file) { return at(file) != std::string::npos; };
    EXPECT_EQ(mapped("toval-widgets/drawing.so"), c.drawing);
    EXPECT_EQ(mapped("libpango"), c.drawing);
    EXPECT_EQ(mapped("libcairo"), c.drawing);
    EXPECT_EQ(mapped("toval-widgets/internationalization.so"), c.internationalization);
    EXPECT_EQ(mapped("libicu"), c.internationalization);
    if (c.drawing && c.internationalization) {
      const std::size_t icuGone = at("libicuuc.so.72 [0];  destroying link map");
      // The unloading line has to exist before its position means anything. The strings carry
      // ICU's library version 72, so moving to another major version means changing them here too.
      ASSERT_NE(icuGone, std::string::npos) << "ICU stayed loaded";
      // ICU has to be unloaded before the first mention of the drawing module, which rules out the
      // two being in memory together.
      EXPECT_LT(icuGone, at("toval-widgets/drawing.so")) << "ICU was loaded beside the drawing";
      // Loaded once: nothing asked for ICU again once the drawing began.
      EXPECT_EQ(result.err.find("libicuuc.so.72 [0];  generating link map",
                                at("libicuuc.so.72 [0];  generating link map") + 1),
                std::string::npos);
    }
  }
}

TEST_F(CommandLineTest, WithoutItsModulesTheExecutableStillAnswersDataRequests) {
  // A copy of the executable with no lib folder beside it.
  const fs::path bin = scratch_ / "bin";
  fs::create_directories(bin);
  // The program looks for its modules in the lib folder next to its own bin folder. A copy in the
  // scratch folder therefore looks under scratch_/lib, which does not exist.
  const fs::path alone = bin / "toval-widgets";
  fs::copy_file(TOVAL_WIDGETS_EXE, alone);

  const std::vector<std::string> store = {"--containers",
                                          (kExamples / "scenarios" / "at-work").string()};
  // No locale or time zone is given, so this request needs no module and must still succeed.
  const Outcome timeline = runProgram(alone, plus(store, {"timeline"}));
  EXPECT_EQ(timeline.status, 0) << timeline.err;
  EXPECT_EQ(parsedJson(timeline.out)["entries"].size(), 1u);

  // The world's locale and zone need ICU's module, and a render needs both modules: a failed
  // request, not a usage error.
  const fs::path module = scratch_ / "lib" / "toval-widgets" / "internationalization.so";
  const fs::path out = scratch_ / "never.png";
  // The first request fails on ICU alone. The second would need both modules, but the message
  // names the internationalization one, since that is loaded first.
  for (const auto& arguments :
       {plus(world("at-work"), {"timeline"}),
        plus(store, {"render", "--family", "small", "--out", out.string()})}) {
    const Outcome result = runProgram(alone, arguments);
    EXPECT_EQ(result.status, 1);
    // The whole text is compared. The path stands in it twice, once from the program's own words
    // and once at the start of the dynamic loader's reason.
    EXPECT_EQ(result.err, "toval-widgets: error: cannot load the internationalization module " +
                              module.string() + ": " + module.string() +
                              ": cannot open shared object file: No such file or directory\n");
  }
  EXPECT_FALSE(fs::exists(out));
}

// Only the command a run names is defined for it; help and errors must not show the difference.
TEST_F(CommandLineTest, HelpListsEveryCommandAndEachCommandsOwnOptions) {
  const Outcome all = run({"--locale", "ar", "--help"});
  EXPECT_EQ(all.status, 0) << all.err;
  for (const char* command : {"widgets", "placeholder", "snapshot", "timeline", "render",
                              "activity", "inspect", "gallery", "defaults", "doctor"}) {
    // The line break, the two spaces and the space after the name tie the match to the command's
    // own row in the list, so a name that merely occurs in some description does not count.
    EXPECT_NE(all.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
  // Both spellings of a global option stand before the command here, one with its value after an
  // equals sign and one with it as the next word. The program has to step over both to find that
  // render is the command.
  const Outcome render = run({"--scheme=dark", "--os", "16.4", "render", "--help"});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_NE(render.out.find("--family"), std::string::npos) << render.out;
  // An option of activity must not show up in render's help.
  EXPECT_EQ(render.out.find("--presentation"), std::string::npos) << render.out;
  // The same foreign option in an actual run is refused as bad usage, and the message names it.
  const Outcome snapshot = run(plus(world("at-work"), {"snapshot", "--presentation", "minimal"}));
  EXPECT_EQ(snapshot.status, 2);
  EXPECT_NE(snapshot.err.find("--presentation"), std::string::npos) << snapshot.err;
}

TEST_F(CommandLineTest, FailuresExitWithTheirStatusAndOneLineNamingTheFault) {
  const fs::path out = scratch_ / "never.png";
  const std::string aFile = (scratch_ / "a-file").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // run starts.
  std::ofstream(aFile) << "kept";
  struct Case {
    std::string label;
    std::vector<std::string> arguments;
    int status;
    std::string named;  // a word the message must hold
  };
  // The table mixes both statuses on purpose. A value outside the known words gives 2; a request
  // that is well formed but cannot be carried out, such as an island on a phone without one, gives
  // 1.
  const std::vector<Case> cases = {
      {"unknown family", {"render", "--family", "large", "--out", out}, 2, "large"},
      {"unknown device", {"--device", "pixel", "timeline"}, 2, "pixel"},
      {"unknown text size", {"--text-size", "huge", "timeline"}, 2, "huge"},
      {"unknown scheme", {"--scheme", "sepia", "timeline"}, 2, "sepia"},
      {"unknown presentation",
       {"activity", "--check-in", kNow, "--presentation", "banner", "--out", out},
       2,
       "banner"},
      {"unknown image type",
       {"render", "--family", "small", "--out", (scratch_ / "x.gif").string()},
       2,
       "gif"},
      {"no command", {}, 2, "a command is required: widgets, placeholder"},
      {"misspelt command", {"rendr", "--family", "small"}, 2, "unknown command \"rendr\""},
      {"unknown option before the command", {"-v"}, 2, "unknown option -v"},
      {"inspect without its subject", {"inspect"}, 2, "inspect: a command is required: widget"},
      {"gallery into a file", {"gallery", "--out", aFile}, 2, aFile + " is not a folder"},
      {"gallery under a file",
       {"gallery", "--out", aFile + "/gallery"},
       1,
       "cannot make the folder " + aFile + "/gallery: Not a directory"},
      {"state without its key",
       {"activity", "--state", (kExamples / "states" / "missing-check-in.json").string(),
        "--presentation", "minimal", "--out", out},
       1,
       "checkInDate"},
      {"state that is not JSON",
       {"activity", "--state", (kExamples / "states" / "not-json.json").string(), "--presentation",
        "minimal", "--out", out},
       1,
       "dataCorrupted"},
      {"island on a phone without one",
       {"--device", "iphone-13-mini", "activity", "--check-in", kNow, "--presentation", "expanded",
        "--out", out},
       1,
       "Dynamic Island"},
  };
  // Run apart from the table because every case there starts with world(), which already gives a
  // --now.
  const Outcome badNow = run({"--now", "yesterday", "timeline"});
  EXPECT_EQ(badNow.status, 2);
  EXPECT_NE(badNow.err.find("yesterday"), std::string::npos) << badNow.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome result = run(plus(world("at-work"), c.arguments));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    // One line break means the message is one line, with no usage text added after it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // Two cases aimed the gallery at this file or below it; neither may have replaced or emptied it.
  EXPECT_EQ(readFile(aFile), "kept");

  // The world's options are checked by every command, the data requests too, and ICU decides.
  const std::vector<std::string> store = {"--containers",
                                          (kExamples / "scenarios" / "at-work").string()};
  for (const auto& [option, value] : {std::pair{"--locale", "en US"},
                                      {"--locale", "xx"},
                                      {"--time-zone", "Mars/Base"},
                                      {"--time-zone", "UTC+3"},
                                      {"--time-zone", "America/Ciudad_Juarez"}}) {
    // One data request and one that draws, so that the options are seen to be checked on both
    // paths.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"timeline"},
          {"activity", "--check-in", kNow, "--presentation", "lock-screen", "--out", out}}) {
      SCOPED_TRACE(std::string(option) + " " + value + " " + command.front());
      const Outcome result = run(plus(plus(store, {option, value}), command));
      // Position 0 means the error starts the output, with the option named directly after the
      // program.
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err.find("toval-widgets: error: " + std::string(option) + ": "), 0u)
          << result.err;
      // The refused value has to be repeated in the message, so the user can see which word was
      // wrong.
      EXPECT_NE(result.err.find(value), std::string::npos) << result.err;
      EXPECT_FALSE(fs::exists(out));
    }
  }
  for (const auto& [option, value] : {std::pair{"--locale", "ja_JP_TRADITIONAL"},
                                      {"--locale", "art-lojban"},
                                      {"--time-zone", "PST"},
                                      {"--time-zone", "SystemV/AST4"}}) {
    // These are unusual names that ICU accepts, so they must not be refused; a check that is
    // stricter than ICU would fail here.
    SCOPED_TRACE(value);
    EXPECT_EQ(run(plus(store, {option, value, "timeline"})).status, 0);
  }
}

TEST_F(CommandLineTest, EmptyValuesAndUnknownCommandsAreUsageErrors) {
  const fs::path out = scratch_ / "never.png";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The options in this table are global ones as well as ones that belong to a command, and both
  // must give the same wording for an empty value.
  const std::vector<Case> cases = {
      {{"--now", "", "timeline"}, "--now: the value is empty"},
      {{"--containers", "", "timeline"}, "--containers: the value is empty"},
      {{"--time-zone", "", "timeline"}, "--time-zone: the value is empty"},
      {{"--locale", "", "widgets"}, "--locale: the value is empty"},
      // CLI11 would take the command for the value of an empty `--option=`.
      {{"--locale=", "timeline"}, "--locale: the value is empty"},
      {{"render", "--family", "small", "--out", ""}, "--out: the value is empty"},
      {{"activity", "--check-in", "", "--presentation", "minimal", "--out", out},
       "--check-in: the value is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Run without world(), because several cases are about the very options it sets.
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find("toval-widgets: error: " + c.message), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_FALSE(fs::exists(out));
  // An empty string is a value the defaults tool stores.
  const std::vector<std::string> root = {"--containers", scratch_.string()};
  // The rule against empty values is about options. Here the empty text is the value to store, so
  // the write has to succeed.
  EXPECT_EQ(run(plus(root, {"defaults", "write", "group.toval", "k", "-string", ""})).status, 0);
}

// What the command line cannot place or take is one short line in its own words, naming the
// argument: not CLI11's "The following arguments were not expected: dark --scheme", nor "--family
// is required" for a misspelt --family, nor a 378-digit instant for a sweep's far end.
TEST_F(CommandLineTest, MisplacedMisspeltAndMalformedArgumentsAreOneShortLine) {
  const std::string out = (scratch_ / "never.png").string();
  const std::string folder = (scratch_ / "never").string();
  const std::string references = (scratch_ / "references").string();
  // The hexadecimal escape ends at the bracket, which is not a hexadecimal digit, so the text is
  // the escape byte followed by [31mX.
  const std::string escape = "\x1B[31mX";
  // Complete apart from its two ends, so each case adds one --from or --to and the bad end is what
  // gets reported.
  const std::vector<std::string> sweep = {"sweep",   "--check-in", kNow,  "--presentation",
                                          "minimal", "--out",      folder};
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Each message is a piece to look for, not the whole line. The limit in the sweep cases is 366 ×
  // 24 = 8784 hours. The case of 100000 letters must come back as 64 letters, an ellipsis and the
  // byte count.
  const std::vector<Case> cases = {
      // Where an option goes.
      {{"render", "--family", "small", "--out", out, "--scheme", "dark"},
       2,
       "--scheme is a global option: it goes before the command, as in toval-widgets --scheme "
       "dark render"},
      {{"inspect", "widget", "--family", "small", "--locale=en"},
       2,
       "--locale is a global option: it goes before the command, as in toval-widgets "
       "--locale=en inspect widget"},
      {{"--family", "small", "render", "--out", out},
       2,
       "--family is an option of render, inspect widget and simulate: it goes after the command"},
      // A misspelt option is named before what it leaves missing, with the option it is near.
      {{"render", "--famly", "small", "--out", out},
       2,
       "render: unknown option --famly (did you mean --family?)"},
      {{"inspect", "widget", "--family", "small", "--entyr", "preview"},
       2,
       "inspect widget: unknown option --entyr (did you mean --entry?)"},
      {{"--sheme", "dark", "timeline"}, 2, "unknown option --sheme (did you mean --scheme?)"},
      {{"doctor", "--fix"}, 2, "doctor: unknown option --fix (see --help)"},
      // Numbers: NaN compares false with both ends of a range.
      {{"verify", "--references", references, "--precision", "nan"},
       2,
       "--precision: nan is not a number from 0 to 1"},
      {{"verify", "--references", references, "--perceptual-precision", "nan"},
       2,
       "--perceptual-precision: nan is not a number from 0 to 1"},
      {{"verify", "--references", references, "--precision", "abc"},
       2,
       "--precision: abc is not a number from 0 to 1"},
      {{"record", "--references", references, "--precision", "-0.5"},
       2,
       "--precision: -0.5 is not a number from 0 to 1"},
      {{"verify", "--references", references, "--precision", "1e400"},
       2,
       "--precision: 1e400 is not a number from 0 to 1"},
      {{"preview", "--port", "80.5"}, 2, "--port: 80.5 is not a whole number from 0 to 65535"},
      {{"preview", "--port", "65536"}, 2, "--port: 65536 is not a whole number from 0 to 65535"},
      // A sweep's ends, far past any activity's life.
      {plus(sweep, {"--from", "1e15s"}), 2,
       "--from: \"1e15s\" is more than 8784h (366 days) from the timer's start"},
      {plus(sweep, {"--to", "1e300h"}), 2, "--to: \"1e300h\" is more than 8784h"},
      {plus(sweep, {"--from=-1e300h"}), 2, "--from: \"-1e300h\" is more than 8784h"},
      // Terminal escapes in an argument are shown escaped, long arguments cut.
      {{"render", "--family", escape, "--out", out},
       2,
       "--family: unknown family \"\\u001B[31mX\" (expected"},
      {{"defaults", "read", "group.toval", escape}, 1, "no readable value for \\u001B[31mX"},
      {{"render", "--family", "small", "--out", out, escape}, 2, "\\u001B[31mX"},
      {{"render", "--\x1B[31m"}, 2, "render: unknown option --\\u001B[31m"},
      {{"render", "--family", std::string(100000, 'x'), "--out", out},
       2,
       "unknown family \"" + std::string(64, 'x') + "…\" (100000 bytes)"},
      {{"simulate", "--family", "small", "--from", std::string(5000, '9'), "--to", kNow, "--out",
        folder},
       2,
       "--from: \"9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome result = run(plus(world("at-work"), c.arguments));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.find("toval-widgets: error: "), 0u) << result.err;
    // Searched for anywhere in the line, because some messages have the command's name or the
    // option in front of the part given in the table.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.find('\x1B'), std::string::npos) << result.err;
    // Holds for the longest arguments too: without the cut, the 100000-byte family name alone
    // would pass this limit many times over.
    EXPECT_LT(result.err.size(), 200u) << result.err;
  }
  EXPECT_FALSE(fs::exists(out));
  // The sweep and simulate cases name this folder as their output, so bad usage has to be found
  // before the output folder is made.
  EXPECT_FALSE(fs::exists(folder));
}

// A file or folder named by an option that cannot be read fails the request (exit 1), whichever
// option names it; a value that is malformed, or a file whose text is, stays bad usage (exit 2).
TEST_F(CommandLineTest, AnUnreadableFileFailsTheRequestAndAMalformedValueIsBadUsage) {
  const std::string missing = (scratch_ / "missing.json").string();
  const std::string aFolder = (scratch_ / "a-folder").string();
  const std::string aFile = (scratch_ / "a-file.json").string();
  const std::string fifo = (scratch_ / "fifo.json").string();
  const std::string folder = (scratch_ / "never").string();
  fs::create_directories(aFolder);
  std::ofstream(aFile) << "not JSON";
  // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does here.
  // The file's type therefore has to be checked before it is opened, or the run would not end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Builds a simulate request that is in order apart from its events file, so that the file is the
  // one thing that can fail.
  const auto simulate = [&](const std::string& events) {
    return std::vector<std::string>{
        "simulate", "--family", "small", "--from", "2026-12-18T00:00:00Z", "--to", kNow,
        "--events", events,     "--out", folder};
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // The pairs to compare are the missing file and the file that is not JSON: the first cannot be
  // read and gives 1, the second can be read but not understood and gives 2. A folder or a FIFO in
  // place of a file counts as unreadable.
  const std::vector<Case> cases = {
      {simulate(missing), 1, "--events: " + missing + " cannot be read: No such file"},
      {simulate(aFolder), 1, "--events: " + aFolder + " is not a file"},
      {simulate(fifo), 1, "--events: " + fifo + " is not a file"},
      {{"gallery", "--suite", missing, "--out", folder},
       1,
       "--suite: " + missing + " cannot be read: No such file"},
      {{"verify", "--references", folder, "--suite", fifo},
       1,
       "--suite: " + fifo + " is not a file"},
      {{"gallery", "--scenarios", missing, "--out", folder},
       1,
       "--scenarios: " + missing + " cannot be read"},
      {{"record", "--references", folder, "--scenarios", aFile},
       1,
       "--scenarios: " + aFile + " is not a folder"},
      {{"activity", "--state", missing, "--presentation", "minimal", "--out", folder + ".png"},
       1,
       "--state: " + missing},
      {{"doctor", "--state", aFolder}, 1, "--state: " + aFolder},
      // Malformed: the value, or the text of the file it names.
      {simulate(""), 2, "--events: the value is empty"},
      {simulate(aFile), 2, "--events: "},
      {{"gallery", "--suite", aFile, "--out", folder}, 2, "--suite: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome result = run(plus(world("at-work"), c.arguments));
    EXPECT_EQ(result.status, c.status) << result.err;
    // Here the option has to come first in the message, so the same fault reads the same way
    // whichever command was run.
    EXPECT_EQ(result.err.find("toval-widgets: error: " + c.message), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // Many of these cases name this folder as their output; a refused input must not leave it
  // behind.
  EXPECT_FALSE(fs::exists(folder));
}

// A file or folder that cannot be made or written is one line naming the option and the path, not
// the library's "filesystem error: cannot create directories: Not a directory [PATH]".
TEST_F(CommandLineTest, APathThatCannotBeWrittenIsNamedWithItsOption) {
  const std::string aFile = (scratch_ / "a-file").string();
  std::ofstream(aFile) << "kept";
  // A path below an ordinary file cannot be created by any user. Taking away write permission
  // instead would not stop a run as root.
  const std::string under = aFile + "/under";
  const std::string suite = (scratch_ / "suite.json").string();
  // One value on each axis keeps the set small, since the record run below really draws it.
  std::ofstream(suite) << R"({"devices": ["iphone-15-pro"], "locales": ["ar"],
                             "textSizes": ["large"], "schemes": ["light"],
                             "systemVersions": ["17.0"]})";
  const std::string references = (scratch_ / "references").string();
  const std::string report = (scratch_ / "report").string();
  const std::vector<std::string> gate = {"--suite", suite, "--report", report};
  // The verify cases need references to compare with, so a good set is recorded first, and the
  // test stops if that fails. The report folder it uses is inside the scratch folder.
  ASSERT_EQ(run(plus(world("at-work"), plus({"record", "--references", references}, gate))).status,
            0);
  // The status has a default, so a case states it only where the fault is bad usage.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int status = 1;  // the gate's outputs are checked before anything is drawn: bad usage
  };
  // The same blocked path is used as a folder to make, as a file to write and as the parent of a
  // file, since each of these is reported in its own words.
  const std::vector<Case> cases = {
      {{"sweep", "--check-in", kNow, "--presentation", "minimal", "--out", under},
       "--out: cannot make the folder " + under + ": Not a directory"},
      {{"simulate", "--family", "small", "--from", "2026-12-18T00:00:00Z", "--to", kNow, "--out",
        under},
       "--out: cannot make the folder " + under + ": Not a directory"},
      {{"render", "--family", "small", "--out", under + ".png"},
       "--out: cannot write " + under + ".png: "},
      {{"gallery", "--out", under}, "--out: cannot make the folder " + under + ": Not a directory"},
      {plus({"record", "--references", under}, gate),
       "--references: cannot create directories " + under + ": Not a directory"},
      {{"verify", "--references", references, "--suite", suite, "--report", under},
       "--report: " + aFile + " is not a folder, so " + under + " cannot be written",
       2},
      {plus({"verify", "--references", references, "--junit", under + "/junit.xml"}, gate),
       "--junit: " + aFile + " is not a folder, so " + under + "/junit.xml cannot be written", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome result = run(plus(world("at-work"), c.arguments));
    EXPECT_EQ(result.status, c.status) << result.err;
    // The gate's progress comes first; its failure is the last line.
    const std::string last = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
    // The search starts two characters from the end and so skips the final line break. In the text
    // a, break, b, break it starts at 2, finds the break at 1 and leaves b with its own break.
    // With a single line nothing is found, and adding 1 to npos gives 0, the whole text.
    EXPECT_EQ(last.find("toval-widgets: error: " + c.message), 0u) << result.err;
  }
  const Outcome store = run({"--containers", under, "defaults", "write", "group.toval", "k", "1"});
  EXPECT_EQ(store.status, 1);
  // The message names the suite's folder below the root, because that is the folder the write has
  // to make.
  EXPECT_EQ(store.err, "toval-widgets: error: --containers: cannot make the folder " + under +
                           "/group.toval: Not a directory\n");
  EXPECT_EQ(readFile(aFile), "kept");
}

// Every option says what it takes, and a number its range and default, in the help's own words.
TEST_F(CommandLineTest, EveryOptionsHelpSaysWhatItTakes) {
  // A work list of commands still to be asked for their help. The empty string is the program
  // itself, and each help text adds the commands it lists, so a new command is covered without a
  // change here.
  std::vector<std::string> commands = {""};
  std::map<std::string, std::string> helps;
  while (!commands.empty()) {
    const std::string command = commands.back();
    commands.pop_back();
    std::vector<std::string> arguments;
    std::istringstream words(command);
    // Splits a nested name such as inspect widget into the separate words the program expects.
    for (std::string word; words >> word;) arguments.push_back(word);
    arguments.push_back("--help");
    const Outcome help = run(arguments);
    ASSERT_EQ(help.status, 0) << command;
    helps[command] = help.out;
    // A command whose help has no such heading has nothing under it, so the crawl goes no deeper
    // there.
    const std::size_t listed = help.out.find("\nSubcommands:\n");
    if (listed == std::string::npos) continue;
    // The heading with its two line breaks is 14 characters long, so reading starts at the first
    // row of the list.
    std::istringstream lines(help.out.substr(listed + 14));
    // An empty line ends the list, which keeps later sections of the help out of it.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      // Command rows are indented by exactly two spaces. A third space marks the continuation of a
      // description, which must not be taken for a command.
      if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
      // The name runs from the third character to the next space. Under the program itself this
      // gives inspect; under inspect the row for widget gives inspect widget.
      commands.push_back((command.empty() ? "" : command + " ") +
                         line.substr(2, line.find(' ', 2) - 2));
    }
  }
  // The crawl reached the commands, and the commands under inspect.
  for (const char* command : {"verify", "record", "sweep", "simulate", "inspect widget"}) {
    EXPECT_EQ(helps.count(command), 1u) << command;
  }
  for (const auto& [command, help] : helps) {
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      // Rows that describe an option start with two spaces and a dash; everything else in the help
      // is passed over.
      if (line.rfind("  -", 0) != 0) continue;
      // "  --name TYPE    help": the type runs to the column's gap.
      const std::size_t named = line.find(' ', 2);
      if (named == std::string::npos || line[named + 1] == ' ') continue;  // a flag
      // In a row starting with --port PORT (0..65535, default 8717) the type is everything after
      // the name up to the first double space, single spaces included, so the range and the
      // default belong to it.
      const std::string type = line.substr(named + 1, line.find("  ", named + 1) - named - 1);
      SCOPED_TRACE(command + ": " + line);
      // The first word alone is compared with the generic names, so PORT (0..65535, default 8717)
      // is judged as PORT.
      const std::string word = type.substr(0, type.find(' '));
      for (const char* generic : {"TEXT", "FLOAT", "INT", "UINT", "NUMBER"}) {
        EXPECT_NE(word, generic);
      }
      // The help writes a range and a default in round brackets, as in (0..1, default 1), so an
      // equals sign or a range in square brackets means an option lost its own wording.
      EXPECT_EQ(type.find('='), std::string::npos);
      EXPECT_EQ(type.find(" in ["), std::string::npos);
    }
  }
  struct Shown {
    std::string command, option;
  };
  // Samples of the exact wording: a range with a default, a default alone, a required option and
  // one with neither. The entry with an empty command is the program's own help.
  for (const Shown& shown : std::vector<Shown>{
           {"verify", "--precision P (0..1, default 1)"},
           {"record", "--perceptual-precision Q (0..1, default 1)"},
           {"verify", "--report DIR (default verify-report)"},
           {"record", "--references DIR REQUIRED"},
           {"preview", "--port PORT (0..65535, default 8717)"},
           {"render", "--entry ENTRY (default timeline)"},
           {"sweep", "--from DURATION"},
           {"", "--scheme SCHEME (default light)"},
       }) {
    // A command the crawl did not reach gets an empty text from the map, and the search then
    // fails.
    EXPECT_NE(helps[shown.command].find("  " + shown.option), std::string::npos)
        << shown.option << " in\n"
        << helps[shown.command];
  }
}

// Without --time-zone the zone is the environment's, TZ's POSIX rule included, never UTC in its
// place.
TEST_F(CommandLineTest, TheCheckInTimeIsShownInTheZoneTZNames) {
  // POSIX rules count the other way round: -3:30 means three and a half hours ahead of UTC, so
  // 05:30 becomes 9:00, and JST-9 makes it 14:30. The single quotes keep sh from reading the angle
  // brackets as redirections. U+202F is the narrow space before AM and PM.
  for (const auto& [tz, shown] : {std::pair{"'<+0330>-3:30'", "\"الحضور 9:00\u202FAM\""},
                                  {"JST-9", "\"الحضور 2:30\u202FPM\""},
                                  {"Asia/Riyadh", "\"الحضور 8:30\u202FAM\""}}) {
    SCOPED_TRACE(tz);
    const Outcome result =
        runProgram(TOVAL_WIDGETS_EXE,
                   {"--locale", "en_US", "--now", kNow, "inspect", "activity", "--check-in",
                    "2026-12-18T05:30:00Z", "--presentation", "lock-screen"},
                   "", std::string("TZ=") + tz);
    // The command line has no --time-zone, so the time shown can come from TZ alone.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(shown), std::string::npos) << result.out;
  }
}

TEST_F(CommandLineTest, AFailedWriteLeavesNoFileBehind) {
  const fs::path folder = scratch_ / "missing-folder";
  const Outcome result = run(plus(
      world("at-work"), {"render", "--family", "small", "--out", (folder / "w.png").string()}));
  EXPECT_EQ(result.status, 1);
  // The output's parent folder must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(folder));
  // An existing image is replaced whole or not at all.
  const fs::path image = scratch_ / "kept.png";
  std::ofstream(image) << "previous";
  // The unknown family is refused as bad usage, so the existing image must not have been opened
  // for writing.
  EXPECT_EQ(run(plus(world("at-work"), {"render", "--family", "large", "--out", image})).status, 2);
  EXPECT_EQ(readFile(image), "previous");
  // A render killed by a file-size limit as it writes the image leaves no temporary file.
  EXPECT_NE(toval_test::runProgram(
                TOVAL_WIDGETS_EXE,
                plus(world("at-work"), {"render", "--family", "medium", "--out", image.string()}),
                {.setup = "ulimit -f 8"})
                .status,
            0);
  // The run was stopped while writing and the old bytes are still there, so the new image cannot
  // have been written straight over the old one.
  EXPECT_EQ(readFile(image), "previous");
  // A temporary file would stand in the same folder under a name starting with a dot and the
  // image's name. The search at position 0 tests for that beginning.
  for (const auto& item : fs::directory_iterator(scratch_)) {
    EXPECT_EQ(item.path().filename().string().rfind(".kept.png", 0), std::string::npos)
        << item.path();
  }
}

TEST_F(CommandLineTest, InspectShowsTheTapLinkTreeAndOneAccessibilityElement) {
  const Outcome result = run(plus(world("at-work"), {"inspect", "widget", "--family", "medium"}));
  ASSERT_EQ(result.status, 0) << result.err;
  const json inspection = parsedJson(result.out);
  // Inspect gives the size in points, where render gives pixels: 338 × 158 here is the 1014 × 474
  // image of the same family.
  EXPECT_EQ(inspection["size"], json({{"width", 338}, {"height", 158}}));
  EXPECT_EQ(inspection["url"], "toval://attendance");
  // The whole widget has to be a single element, so a screen reader speaks one label instead of
  // stepping through its parts.
  ASSERT_EQ(inspection["accessibility"].size(), 1u);
  const std::string label = inspection["accessibility"][0]["label"];
  EXPECT_NE(label.find("توفال"), std::string::npos);
  EXPECT_NE(label.find("18"), std::string::npos);
  EXPECT_EQ(label.find("ت,"), std::string::npos);
}

TEST_F(CommandLineTest, DefaultsWritesReadsAndDeletesLikeThePhonesTool) {
  const std::vector<std::string> root = {"--containers", scratch_.string()};
  EXPECT_EQ(
      run(plus(root, {"defaults", "write", "group.toval", "widget_leave", "-int", "12"})).status,
      0);
  EXPECT_EQ(
      run(plus(root, {"defaults", "write", "group.toval", "widget_att_state", "-string", "in"}))
          .status,
      0);
  // No quotes: the value was stored as an integer and is printed as one.
  EXPECT_EQ(run(plus(root, {"defaults", "read", "group.toval", "widget_leave"})).out, "12\n");
  // Values print as JSON, so the text "12" differs from the integer the widget counts.
  ASSERT_EQ(
      run(plus(root, {"defaults", "write", "group.toval", "as_text", "-string", "12"})).status, 0);
  EXPECT_EQ(run(plus(root, {"defaults", "read", "group.toval", "as_text"})).out, "\"12\"\n");
  // Removed again so that the later reads of the whole suite show just what the widget's own keys
  // hold.
  ASSERT_EQ(run(plus(root, {"defaults", "delete", "group.toval", "as_text"})).status, 0);
  const Outcome snapshot = run(plus(root, {"snapshot"}));
  ASSERT_EQ(snapshot.status, 0) << snapshot.err;
  // Ties the two commands together: what defaults writes under widget_leave is what the widget's
  // entry counts as the remaining leave.
  EXPECT_EQ(parsedJson(snapshot.out)["leaveRemaining"], 12);
  EXPECT_EQ(run(plus(root, {"defaults", "delete", "group.toval", "widget_leave"})).status, 0);
  // Reading a key that was just deleted is a failed request, while the deletion itself succeeded.
  EXPECT_EQ(run(plus(root, {"defaults", "read", "group.toval", "widget_leave"})).status, 1);
  EXPECT_EQ(parsedJson(run(plus(root, {"defaults", "read", "group.toval"})).out),
            json({{"widget_att_state", "in"}}));
  struct Case {
    std::string label;
    std::vector<std::string> arguments;
    int status;
  };
  // The first case would leave the containers folder through its suite name, so it is refused as
  // bad usage. The missing container is an ordinary failed request, because the name itself is in
  // order.
  for (const Case& c : std::vector<Case>{
           {"suite leaving the root", {"defaults", "write", "../escape", "k", "-int", "1"}, 2},
           {"not a number", {"defaults", "write", "group.toval", "k", "-int", "twelve"}, 2},
           {"unknown type", {"defaults", "write", "group.toval", "k", "-colour", "red"}, 2},
           {"missing container", {"defaults", "read", "group.other"}, 1},
           {"-int without a value", {"defaults", "write", "group.toval", "k", "-int"}, 2},
           {"-string without a value", {"defaults", "write", "group.toval", "k", "-string"}, 2},
       }) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(run(plus(root, c.arguments)).status, c.status);
  }
  // None of the refused writes stored anything.
  EXPECT_EQ(parsedJson(run(plus(root, {"defaults", "read", "group.toval"})).out),
            json({{"widget_att_state", "in"}}));
  // Seen from the containers root, ../escape would land next to the scratch folder, outside what
  // TearDown removes.
  EXPECT_FALSE(fs::exists(scratch_.parent_path() / "escape"));
}

// Every type name the defaults tool takes is in its help, and a value without one is text, as the
// phone's tool stores it; when that text reads as a number or a boolean, the tool says which type
// would have stored that, since the widget shows "—" for a text where it counts a number.
TEST_F(CommandLineTest, DefaultsListsEveryTypeItTakesAndSaysWhenANumberWasStoredAsText) {
  const std::vector<std::string> root = {"--containers", scratch_.string()};
  const Outcome help = run({"defaults", "--help"});
  ASSERT_EQ(help.status, 0);
  struct Case {
    std::vector<std::string> value;  // what follows the key
    std::string stored;              // as `defaults read` prints it
    std::string note;                // on stderr; empty for none
  };
  // Every case writes the same key, so each write replaces the one before, even where the type
  // changes. The value -7.5 starts with a dash but must be stored as text and not be taken for a
  // type name.
  const std::vector<Case> cases = {
      {{"-int", "12"}, "12", ""},
      {{"-integer", "12"}, "12", ""},
      {{"-float", "2.5"}, "2.5", ""},
      {{"-string", "12"}, "\"12\"", ""},
      {{"-bool", "yes"}, "true", ""},
      {{"-boolean", "0"}, "false", ""},
      {{"-date", "2026-12-18T06:00:00Z"}, "\"2026-12-18T06:00:00.000Z\"", ""},
      {{"12"},
       "\"12\"",
       "toval-widgets: note: stored widget_leave as the text \"12\"; -int 12 stores it as a "
       "number\n"},
      {{"-7.5"}, "\"-7.5\"", "-float -7.5 stores it as a number"},
      {{"no"}, "\"no\"", "-bool no stores it as a boolean"},
      {{"in"}, "\"in\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.front());
    // Two words are a type and its value, and that type has to be in the help. A single word is a
    // value without a type, so there is nothing to look up.
    if (c.value.size() == 2) {
      EXPECT_NE(help.out.find(c.value.front()), std::string::npos) << help.out;
    }
    const Outcome written =
        run(plus(root, plus({"defaults", "write", "group.toval", "widget_leave"}, c.value)));
    ASSERT_EQ(written.status, 0) << written.err;
    if (c.note.empty()) {
      // A write with a type, or of text that reads as nothing else, has to stay silent.
      EXPECT_EQ(written.err, "");
    } else {
      EXPECT_NE(written.err.find(c.note), std::string::npos) << written.err;
      EXPECT_EQ(std::count(written.err.begin(), written.err.end(), '\n'), 1) << written.err;
    }
    // Read back in a second run, so the value is checked as it was saved and not as the first run
    // held it.
    EXPECT_EQ(run(plus(root, {"defaults", "read", "group.toval", "widget_leave"})).out,
              c.stored + "\n");
  }
  // The usage line names them too.
  const Outcome usage = run(plus(root, {"defaults", "write", "group.toval"}));
  // With neither key nor value the command is incomplete, and the message then has to list the
  // types.
  EXPECT_EQ(usage.status, 2);
  for (const char* type : {"-int", "-integer", "-float", "-string", "-bool", "-boolean", "-date"}) {
    EXPECT_NE(usage.err.find(type), std::string::npos) << type << " in " << usage.err;
  }
}

TEST_F(CommandLineTest, GalleryPageReferencesOnlyFilesItWrote) {
  const fs::path out = scratch_ / "gallery";
  const Outcome result =
      run(plus(world("at-work"), {"gallery", "--out", out.string(), "--scenarios",
                                  (kExamples / "scenarios").string()}));
  ASSERT_EQ(result.status, 0) << result.err;
  // Progress goes to standard error, apart from what the command prints as its result.
  EXPECT_NE(result.err.find("["), std::string::npos);  // progress
  const std::string page = readFile(out / "index.html");
  std::size_t images = 0;
  for (std::size_t at = page.find("src=\""); at != std::string::npos;
       at = page.find("src=\"", at + 1)) {
    // The mark src=" is five characters long, so the file name starts at at + 5 and runs to the
    // next quote.
    const std::size_t end = page.find('"', at + 5);
    const std::string file = page.substr(at + 5, end - at - 5);
    // The name is resolved against the gallery folder, so the page has to use relative paths and
    // works wherever the folder is moved.
    EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
    ++images;
  }
  // Eight variants for each of eight stores, and the five Live Activity presentations.
  EXPECT_GE(images, 64u + 5u);
  // The page runs from right to left because world() asks for the Arabic locale.
  EXPECT_NE(page.find("dir=\"rtl\""), std::string::npos);
}

// The doctor reads what the widget reads and says why it shows what it shows; its exit status is
// about whether it could look, and with --strict about what it found.
TEST_F(CommandLineTest, DoctorNamesEachFallBackAndExitsByWhatItFound) {
  const std::vector<std::string> root = {"--containers", (scratch_ / "containers").string(),
                                         "--now", kNow};
  fs::create_directories(scratch_ / "containers" / "group.toval");
  // The balance is stored as text on purpose. The widget counts only a number there, so it falls
  // back to a dash, and the doctor has to explain why.
  ASSERT_EQ(
      run(plus(root, {"defaults", "write", "group.toval", "widget_leave", "-string", "12"})).status,
      0);
  // The attendance state goes in without a time beside it, so the store differs from a complete
  // one in more than the balance.
  ASSERT_EQ(
      run(plus(root, {"defaults", "write", "group.toval", "widget_att_state", "-string", "in"}))
          .status,
      0);
  const fs::path store = scratch_ / "containers/group.toval/Library/Preferences/group.toval.plist";
  // Kept to compare after the report: the doctor may read the store but must leave every byte of
  // it as it was.
  const std::string before = readFile(store);

  const Outcome report = run(plus(root, {"doctor", "--json"}));
  ASSERT_EQ(report.status, 0) << report.err;
  const json findings = parsedJson(report.out)["findings"];
  ASSERT_TRUE(findings.is_array());
  bool named = false;
  // Every finding must have all six fields, so a reader of the JSON need not test for them. The
  // details are then checked on the one finding this store was made for.
  for (const json& finding : findings) {
    for (const char* key : {"severity", "subject", "code", "message", "stored", "shown"}) {
      EXPECT_TRUE(finding.contains(key)) << key << " in " << finding.dump();
    }
    if (finding["code"] == "leave-not-a-number") {
      named = true;
      EXPECT_EQ(finding["severity"], "warning");
      EXPECT_EQ(finding["subject"], "widget_leave");
      EXPECT_EQ(finding["stored"], "\"12\"");
      EXPECT_EQ(finding["shown"], "—");
    }
  }
  EXPECT_TRUE(named) << report.out;
  EXPECT_EQ(readFile(store), before);

  // The record's number is meant to be counted from 2001. This one is counted from 1970, so read
  // as written it falls on 2057-12-18, 31 years late, and the doctor has to notice.
  const fs::path state1970 = scratch_ / "state.json";
  // 05:30 today, as seconds since 1970.
  std::ofstream(state1970) << R"({"checkInDate": 1797571800})";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::string inOutput;
  };
  // The same store gives 0 in the first case and 1 in the second, so the status follows the
  // findings only under --strict. The state from standard input has a finding too, and still gives
  // 0 without it.
  const std::vector<Case> cases = {
      {"lines by default", plus(root, {"doctor"}), 0, "warning widget_leave: "},
      {"strict with a warning", plus(root, {"doctor", "--strict"}), 1, "2 warnings"},
      {"strict with nothing amiss", plus(world("at-work"), {"doctor", "--strict"}), 0,
       "0 errors, 0 warnings"},
      {"a state counted from 1970",
       plus(world("at-work"), {"doctor", "--strict", "--state", state1970.string()}), 1,
       "counted from 1970 the same number is 2026-12-18T05:30:00.000Z"},
      {"a state from standard input", plus(world("at-work"), {"doctor", "--state", "-"}), 0,
       "[check-in-counted-from-1970]"},
      {"a state file that is not there",
       plus(world("at-work"), {"doctor", "--state", (scratch_ / "none.json").string()}), 1, ""},
      {"an empty state file name", plus(world("at-work"), {"doctor", "--state", ""}), 2, ""},
      {"an unknown option", plus(world("at-work"), {"doctor", "--fix"}), 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case gets the record on standard input, but it matters for the one that passes --state
    // - and not for those that name a file.
    const Outcome outcome = run(c.arguments, readFile(state1970));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.out.find(c.inOutput), std::string::npos) << outcome.out;
    // An empty inOutput is found in any text, so the check above proves nothing for these cases.
    // They have to explain themselves on standard error instead.
    if (c.status != 0 && c.inOutput.empty()) {
      EXPECT_NE(outcome.err, "");
    }
  }
}

// The small widget at the largest text size: its column runs out of the widget and the line is cut
// to a word's start, which inspect's findings say; at the default size there is neither.
TEST_F(CommandLineTest, InspectFindingsNameWhatRunsOutAndWhatIsCut) {
  const auto codes = [&](const std::vector<std::string>& textSize) {
    const Outcome result =
        run(plus(plus(world("at-work"), textSize), {"inspect", "widget", "--family", "small"}));
    // A lambda that returns a value cannot use the ASSERT macros, which return nothing, so a
    // failed run is recorded here and the function goes on.
    EXPECT_EQ(result.status, 0) << result.err;
    std::set<std::string> found;
    // Kept in a variable because the loop below refers into it; looping over a member of the
    // temporary result would leave the loop with a destroyed object.
    const json inspection = parsedJson(result.out);
    for (const json& finding : inspection["findings"]) {
      // The set keeps each code once, so the checks below ask whether a code occurs and not how
      // often.
      found.insert(finding["code"].get<std::string>());
      EXPECT_TRUE(finding["node"].contains("kind") && finding["node"].contains("frame"));
    }
    return found;
  };
  // The text size is a global option, so it is added to world() ahead of the inspect command.
  const std::set<std::string> largest = codes({"--text-size", "accessibility5"});
  for (const char* code : {"overflow", "clipped", "truncated"}) {
    EXPECT_EQ(largest.count(code), 1u) << code;
  }
  const std::set<std::string> standard = codes({});
  // One code more than above: at the standard size the text must not even wrap.
  for (const char* code : {"overflow", "clipped", "truncated", "wrapped"}) {
    EXPECT_EQ(standard.count(code), 0u) << code;
  }
}

TEST_F(CommandLineTest, RenderWithTheAccessibilityOverlayDrawsTheLegendBesideTheImage) {
  const fs::path out = scratch_ / "overlay.png";
  const Outcome drawn = run(plus(world("at-work"), {"render", "--family", "small", "--overlay",
                                                    "accessibility", "--out", out.string()}));
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const auto [width, height] = pngSize(readFile(out));
  // The small widget is 158 × 3 = 474 pixels wide, so the picture has to be wider than 948 to have
  // room for the legend next to it.
  EXPECT_GT(width, 2u * 158 * 3);
  // The legend may make the picture taller but must not shrink the widget's own 474 pixels.
  EXPECT_GE(height, 158u * 3);
  const Outcome unknown = run(plus(world("at-work"), {"render", "--family", "small", "--overlay",
                                                      "grid", "--out", out.string()}));
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("grid"), std::string::npos) << unknown.err;
}

}  // namespace

// The contact sheet as a browser shows it: every image loads and sits inside its card, at the size
// it was drawn for (its PNG is at 3x) times the chosen scale, and the page needs no sideways
// scrolling on a 1280-pixel-wide screen.
TEST_F(CommandLineTest, GalleryPageShowsEveryImageInsideItsCardAtEachScale) {
  const fs::path out = scratch_ / "gallery";
  const Outcome result =
      run(plus(world("at-work"), {"gallery", "--out", out.string(), "--scenarios",
                                  (kExamples / "scenarios").string()}));
  ASSERT_EQ(result.status, 0) << result.err;
  std::size_t written = 0;
  // Adds one for each PNG in the folder. The page is compared with this count, so an image that
  // was written but left off the page is noticed.
  for (const auto& item : fs::directory_iterator(out)) written += item.path().extension() == ".png";

  // One browser serves all three scales, so each click works on the page as the scale before left
  // it.
  toval::testing_support::HeadlessChromium browser({.width = 1280, .height = 800});
  browser.load(toval::testing_support::fileUrl(out / "index.html"));
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    // The page's own control is clicked, so the test goes through the same switch a reader would
    // use.
    browser.evaluate("document.getElementById('scale-" + std::to_string(scale) + "').click()");
    // Everything is measured in one script and comes back as JSON. Positions may differ by half a
    // pixel before a part counts as outside its card. The drawn width is the file's width divided
    // by 3, which turns its pixels back into points.
    const json seen = browser.evaluate(R"((() => {
        const outside = (inner, outer) => inner.left < outer.left - 0.5 ||
            inner.right > outer.right + 0.5 || inner.top < outer.top - 0.5 ||
            inner.bottom > outer.bottom + 0.5;
        const overflowing = [];
        for (const figure of document.querySelectorAll('figure')) {
          const card = figure.getBoundingClientRect();
          for (const part of figure.querySelectorAll('*')) {
            if (outside(part.getBoundingClientRect(), card))
              overflowing.push(figure.querySelector('img').getAttribute('src'));
          }
        }
        return {
          images: [...document.images].map(i => ({
            src: i.getAttribute('src'),
            loaded: i.complete && i.naturalWidth > 0,
            shown: i.getBoundingClientRect().width,
            drawn: i.naturalWidth / 3,
          })),
          overflowing,
          sideways: document.documentElement.scrollWidth > innerWidth,
          sections: [...document.querySelectorAll('section')].map(s => ({
            title: s.querySelector('h2').textContent,
            groups: [...s.querySelectorAll('h3')].map(h => h.textContent),
          })),
        };
      })())");
    // Together with the loaded check below, this means as many working images on the page as there
    // are files.
    EXPECT_EQ(seen["images"].size(), written);
    for (const json& image : seen["images"]) {
      EXPECT_TRUE(image["loaded"].get<bool>()) << image["src"];
      // A PNG's width is its points times 3 rounded up: a third of a pixel at most.
      EXPECT_NEAR(image["shown"].get<double>(), image["drawn"].get<double>() * scale, 0.34 * scale)
          << image["src"];
    }
    // Holds the image of each card with a part outside it, so a failure prints which cards are
    // affected.
    EXPECT_EQ(seen["overflowing"], json::array());
    EXPECT_FALSE(seen["sideways"].get<bool>());
    // By scenario, then by family; the lock screen alone; the island's forms together.
    ASSERT_EQ(seen["sections"].size(), 8u + 2u);
    // The first eight sections are the scenarios, each with the two home families in this order.
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(seen["sections"][i]["groups"], json({"systemSmall", "systemMedium"}))
          << seen["sections"][i]["title"];
    }
    // The lock screen has one presentation, so its section has no group headings and the list is
    // empty.
    EXPECT_EQ(seen["sections"][8],
              json({{"title", "Live Activity: lock screen"}, {"groups", json::array()}}));
    // The other four presentations share the last section, each under a heading of its own.
    EXPECT_EQ(seen["sections"][9],
              json({{"title", "Live Activity: Dynamic Island"},
                    {"groups", {"expanded", "compact-leading", "compact-trailing", "minimal"}}}));
  }
}
