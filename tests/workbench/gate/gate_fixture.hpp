#pragma once

// The gate as a team adopting it runs it, through the built executable: a small suite of two
// scenarios in a scratch folder of its own, recorded and verified with the examples' world.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/executable_run.hpp"
#include "tests/support/shell_text.hpp"

namespace gate_testing {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";

using toval_test::Outcome;
using toval_test::readFile;

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file of a folder by name, with its bytes.
inline std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    files[item.path().filename().string()] = readFile(item.path());
  }
  return files;
}

class SnapshotGateTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-gate-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    references_ = scratch_ / "references";
    report_ = scratch_ / "report";
    suite_ = scratch_ / "suite.json";
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "scenarios");
    // Two scenarios and a small suite: 3 stores x 2 families and 5 Live Activity presentations.
    for (const char* scenario : {"at-work", "not-checked-in"}) {
      fs::copy(kExamples / "scenarios" / scenario, scratch_ / "scenarios" / scenario,
               fs::copy_options::recursive);
    }
    writeFile(suite_,
              R"({"schemes": ["dark"], "systemVersions": ["17.0"], "elapsedTimes": [3720]})");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // `environment` is NAME=VALUE words for env(1); CI is cleared unless it sets it.
  Outcome run(const std::vector<std::string>& arguments,
              const std::string& environment = "") const {
    std::vector<std::string> words{
        "--containers", containers_.string(), "--now",    "2026-12-18T09:30:00Z",
        "--time-zone",  "Asia/Riyadh",        "--locale", "ar"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return toval_test::runProgram(TOVAL_WIDGETS_EXE, words,
                                  {.environment = "-u CI " + environment});
  }

  // verify or record over the small suite, with `extra` options.
  Outcome gate(const std::string& command, const std::vector<std::string>& extra = {},
               const std::string& environment = "") const {
    std::vector<std::string> arguments{command,
                                       "--references",
                                       references_.string(),
                                       "--scenarios",
                                       (scratch_ / "scenarios").string(),
                                       "--suite",
                                       suite_.string(),
                                       "--report",
                                       report_.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return run(arguments, environment);
  }

  void recordAll() const {
    const Outcome recorded = gate("record");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
  }

  // The leave balance of the store of `containers`, written as the app would.
  static void setLeave(const fs::path& containers, int leave) {
    const Outcome written = toval_test::runProgram(
        TOVAL_WIDGETS_EXE, {"--containers", containers.string(), "defaults", "write", "group.toval",
                            "widget_leave", "-int", std::to_string(leave)});
    ASSERT_EQ(written.status, 0) << written.err;
  }

  // Recorded, then the at-work leave 18 → 19 (its two families) and the not-checked-in leave
  // 21 → 19 (its two): two changes, four snapshots.
  void twoChanges() const {
    recordAll();
    setLeave(scratch_ / "scenarios" / "at-work", 19);
    setLeave(scratch_ / "scenarios" / "not-checked-in", 19);
  }

  // An orphan: a pair the gate wrote under a name the suite no longer has.
  void addOrphan() const {
    for (const char* extension : {".png", ".json"}) {
      writeFile(references_ / (std::string("widget-renamed-systemSmall-dark-17.0.0") + extension),
                readFile(references_ / (std::string("widget-not-checked-in-systemMedium-dark-"
                                                    "17.0.0") +
                                        extension)));
    }
  }

  fs::path scratch_, references_, report_, suite_;
  fs::path containers_ = kExamples / "containers";  // the run's store
};

constexpr const char* kSmall = "widget-at-work-systemSmall-dark-17.0.0";
constexpr const char* kMedium = "widget-at-work-systemMedium-dark-17.0.0";
constexpr const char* kOther = "widget-not-checked-in-systemMedium-dark-17.0.0";
constexpr const char* kOtherSmall = "widget-not-checked-in-systemSmall-dark-17.0.0";

}  // namespace gate_testing
