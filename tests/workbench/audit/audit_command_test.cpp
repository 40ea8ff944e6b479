// Runs the built executable's `audit` as its users do: its exit status, its JSON, and each fault's
// inspect command, run as written, showing the fault's code.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/shell_text.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using toval_test::quoted;
using toval_test::readFile;

// `status` is the exit code, or -1 when the shell did not end by exiting; `out` and `err` are
// copies, so an outcome outlives the files the next run overwrites.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Every presentation at two text sizes, in Arabic, English and the pseudo-locale, at an hour and
// at ten since check-in: small enough to run in a second, and it shows every kind of fault.
constexpr const char* kSuite = R"({
  "textSizes": ["xLarge", "accessibility2"],
  "locales": ["ar", "en_US", "ar-XA"],
  "elapsedTimes": [3600, 36000],
  "devices": ["iphone-15-pro"],
  "schemes": ["light"],
  "systemVersions": ["17.0"]
})";

// Each test works in a scratch folder of its own: `file` and SetUp put inputs there, `audit`
// builds a command line from quoted arguments, and `shell` runs it and reads its output back from
// the same folder. The folder's name joins the process id and the test's name, so tests run at
// once in several processes do not meet.
class AuditCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-audit-cmd-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run skips TearDown, and process ids are used again, so a folder of this name may
    // already hold old files.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    // The stream is a temporary, closed at the end of the statement, so the suite is wholly on
    // disk before a command reads it.
    std::ofstream(scratch_ / "suite.json") << kSuite;
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // `line` through sh, its output kept.
  Outcome shell(const std::string& line) const {
    // Both names are the same for each call: a call's output has to be read into its Outcome
    // before the next call.
    const fs::path out = scratch_ / "stdout", err = scratch_ / "stderr";
    // The redirections follow the line, so in a line of several commands they bind to the last.
    // Input from /dev/null keeps a command that reads it from waiting on the terminal.
    const int raw =
        std::system((line + " </dev/null >" + quoted(out) + " 2>" + quoted(err)).c_str());
    // `system` returns a wait status, not an exit code: on Linux an exit with 2 comes back as 512,
    // which WEXITSTATUS turns into 2. A death by signal gives -1, which equals none of the
    // statuses expected here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
  }

  Outcome audit(const std::vector<std::string>& arguments) const {
    // A fixed instant and time zone keep the result from changing with the clock or the machine.
    // Both options stand before the subcommand.
    std::string line =
        quoted(TOVAL_WIDGETS_EXE) + " --now 2026-12-18T09:30:00Z --time-zone Asia/Riyadh audit";
    for (const std::string& argument : arguments) line += " " + quoted(argument);
    return shell(line);
  }

  // Replaces a file of the same name, so a path returned earlier then leads to the new text.
  fs::path file(const std::string& name, const std::string& text) const {
    std::ofstream(scratch_ / name, std::ios::binary) << text;
    return scratch_ / name;
  }

  fs::path scratch_;
};

TEST_F(AuditCommandTest, BadInputIsAUsageErrorNamingWhatWasWrong) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string said;
  };
  // The files are written while this table is built, so they all exist before the first run. The
  // large suite is valid JSON, two bytes of braces and 1048576 spaces, so only its size can be
  // what refuses it.
  const std::vector<Case> cases = {
      {"a budget of nothing", {"--budget", "0"}, "--budget"},
      {"a budget that is no number", {"--budget", "many"}, "--budget"},
      {"an unknown axis value",
       {"--suite", file("suite-bad.json", R"({"schemes": ["sepia"]})").string()},
       "suite-bad.json: schemes: unknown colour scheme \"sepia\""},
      {"a suite over a megabyte",
       {"--suite", file("suite-big.json", "{}" + std::string(1 << 20, ' ')).string()},
       "suite-big.json: is larger than 1 MiB"},
      {"an allow list of an unknown code",
       {"--allow", file("allow-bad.json", R"({"faults": [{"code": "ugly", "presentation":
         "minimal", "element": "Text[0]", "reason": "r"}]})")
                       .string()},
       "allow-bad.json: faults[0].code: unknown code \"ugly\""},
      {"an allow list that is not JSON",
       {"--allow", file("allow-nojson.json", "{").string()},
       "allow-nojson.json: not JSON"},
      {"a report that is a file", {"--report", file("report", "").string()}, "--report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = audit(c.arguments);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // The first newline is the last byte, so the message is one line. Empty text would pass this
    // check too, as npos equals 0 - 1 in an unsigned size; the check above is what rules it out.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
}

// A file that cannot be read is not bad usage: exit 1, as for the gate's suite files, and a FIFO
// in its place is refused without waiting for a writer.
TEST_F(AuditCommandTest, AFileThatCannotBeReadIsExitOneNamingItsOption) {
  const fs::path fifo = scratch_ / "suite.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = scratch_ / "a-folder";
  fs::create_directories(folder);
  for (const std::string option : {"--suite", "--allow"}) {
    for (const fs::path& path : {scratch_ / "missing.json", fifo, folder}) {
      SCOPED_TRACE(option + " " + path.string());
      const Outcome outcome = audit({option, path.string()});
      EXPECT_EQ(outcome.status, 1) << outcome.err;
      EXPECT_NE(outcome.err.find(option + ": " + path.string()), std::string::npos) << outcome.err;
    }
  }
}

TEST_F(AuditCommandTest, EachFaultsCommandShowsItsCodeAtItsSmallestInput) {
  // Nothing here creates `out`, so reading the document back also needs the command to have made
  // the folder.
  const fs::path document = scratch_ / "out" / "audit.json";
  const Outcome outcome =
      audit({"--suite", (scratch_ / "suite.json").string(), "--json", document.string()});
  ASSERT_EQ(outcome.status, 1) << outcome.err;  // today's product has errors not allowed
  const json result = json::parse(readFile(document));
  EXPECT_EQ(result["schemaVersion"], 1);
  ASSERT_GT(result["variants"].get<int>(), 0);
  ASSERT_FALSE(result["faults"].empty());
  std::set<std::string> codes;
  for (const json& fault : result["faults"]) {
    const std::string code = fault["code"];
    SCOPED_TRACE(code + " " + fault["presentation"].get<std::string>() + " " +
                 fault["element"].get<std::string>());
    codes.insert(code);
    for (const char* key : {"severity", "presentation", "element", "count", "smallest"}) {
      EXPECT_TRUE(fault.contains(key)) << key;
    }
    const json& smallest = fault["smallest"];
    EXPECT_TRUE(smallest["world"].is_object());
    // Exactly one of the two is null: a fault comes from a widget's store or from an activity's
    // state. With both null, or neither, the two sides are equal and the check fails.
    EXPECT_NE(smallest["store"].is_null(), smallest["state"].is_null());
    if (smallest["state"].is_object()) {
      EXPECT_TRUE(smallest["state"]["elapsed"].is_number());
    }
    // One stderr line says the fault, with its smallest input.
    EXPECT_NE(outcome.err.find(" " + code + " " + fault["presentation"].get<std::string>() + " " +
                               fault["element"].get<std::string>() + ": at "),
              std::string::npos);

    std::string command = fault["command"];
    // The trailing space is searched for but not replaced: only the 13 letters of the name give
    // way to the built executable's quoted path, and the space still parts it from its first
    // argument.
    const std::size_t at = command.find("toval-widgets ");
    ASSERT_NE(at, std::string::npos) << command;
    command.replace(at, std::string("toval-widgets").size(), quoted(TOVAL_WIDGETS_EXE));
    const Outcome inspected = shell(command);
    ASSERT_EQ(inspected.status, 0) << command << "\n" << inspected.err;
    // Parsed before the timer's case is passed over, so that command too must run and print JSON.
    const json findings = json::parse(inspected.out)["findings"];
    if (code == "timer-misfit") continue;  // the sweep's own verdict; inspect has no code for it
    const bool shown = std::any_of(findings.begin(), findings.end(),
                                   [&](const json& finding) { return finding["code"] == code; });
    EXPECT_TRUE(shown) << command << "\n" << findings.dump();
  }
  // The suite reaches the store's inputs, the timers and the right-to-left checks.
  for (const char* code : {"overflow", "clipped", "wrapped", "contrast", "mixed-digits"}) {
    // Without this, a suite that stopped producing some kind of fault would leave the loop above
    // passing with less to check.
    EXPECT_TRUE(codes.contains(code)) << code;
  }
  // What the commands read was written beside the JSON, the pseudo-locale's table with it.
  EXPECT_TRUE(fs::is_directory(scratch_ / "out" / "audit-inputs" / "stores"));
  // The folder is `ar.lproj` although the suite says `ar-XA`: the pseudo-locale keeps the
  // identifier `ar`.
  EXPECT_TRUE(fs::is_regular_file(scratch_ / "out" / "audit-inputs" / "strings" / "ar.lproj" /
                                  "Localizable.strings"));
}

TEST_F(AuditCommandTest, AnAllowListOfEveryFaultPassesAndOneLeftOffFails) {
  const fs::path document = scratch_ / "audit.json";
  ASSERT_EQ(
      audit({"--suite", (scratch_ / "suite.json").string(), "--json", document.string()}).status,
      1);
  const json found = json::parse(readFile(document));
  json faults = json::array();
  for (const json& fault : found["faults"]) {
    faults.push_back({{"code", fault["code"]},
                      {"presentation", fault["presentation"]},
                      {"element", fault["element"]},
                      {"reason", "known"}});
  }
  // Captures `faults` by reference, so each call lists what the array holds at that moment; the
  // second call below depends on it.
  const auto listing = [&] {
    json list = json::object();
    list["faults"] = faults;
    return list.dump();
  };
  const fs::path allow = file("allow.json", listing());
  const Outcome passed =
      audit({"--suite", (scratch_ / "suite.json").string(), "--allow", allow.string()});
  EXPECT_EQ(passed.status, 0) << passed.err;
  // Allowing an error changes the exit status but does not silence it: it is still told on stderr.
  EXPECT_NE(passed.err.find("toval-widgets: allowed error "), std::string::npos) << passed.err;

  // The first fault is the most severe: an error, which fails the run once it is not allowed.
  ASSERT_EQ(found["faults"][0]["severity"], "error");
  // The assertion above has to come first: with a lesser fault in front, removing it would not
  // show that an unlisted error fails the run.
  faults.erase(faults.begin());
  // Written under the same name, so `allow` now leads to the shorter list.
  file("allow.json", listing());
  EXPECT_EQ(
      audit({"--suite", (scratch_ / "suite.json").string(), "--allow", allow.string()}).status, 1);
}

}  // namespace
