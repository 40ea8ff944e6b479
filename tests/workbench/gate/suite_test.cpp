// Suite files as anyone may write them, and the suites they make: whatever a file holds, what is
// wrong is one short line of ours naming the file; a suite stays within its bounds, and every name
// it gives makes files the file system takes.

#include "workbench/gate/suite.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/host/errors.hpp"
#include "shell/toval_widgets_bundle.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

class SuiteTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-suite-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path write(const std::string& text) const {
    const fs::path file = scratch_ / "suite.json";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  static HostWorld world() {
    HostWorld world;
    world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
    return world;
  }

  static const std::vector<widgetkit::WidgetDescription>& widgets() {
    static const auto descriptions = toval::TovalWidgetsBundle{}.body().descriptions();
    return descriptions;
  }

  fs::path scratch_;
};

std::string nested(std::size_t levels, const std::string& inside) {
  return std::string(levels, '[') + inside + std::string(levels, ']');
}

TEST_F(SuiteTest, WhatDoesNotReadIsOneShortLineOfOurs) {
  // Names this long fit a file within its bound with the rest of the file around them.
  const std::string nearlyAMegabyte((1 << 20) - 64, 'x');
  const std::string justPastTheBound = R"({"schemes": ["dark"]})";
  const std::string first64(64, 'x');
  std::string longList = "[0";
  for (int i = 1; i < 100000; ++i) longList += "," + std::to_string(i);
  longList += "]";
  struct Case {
    const char* label;
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"nested 100,000 deep", "{\"devices\": " + nested(100000, "") + "}",
       "nested deeper than 8 levels"},
      {"nested one level too deep", "{\"devices\": " + nested(8, "\"x\"") + "}",
       "nested deeper than 8 levels"},
      // Seven lists inside the object is as deep as a file may go: it reads, and is no name.
      {"nested as deep as may be", "{\"devices\": " + nested(7, "\"x\"") + "}",
       "devices: [[[[[[\"x\"]]]]]] is not a name"},
      {"a key given twice", R"({"devices": ["iphone-15-pro"], "devices": ["iphone-13-mini"]})",
       "the key \"devices\" is given twice"},
      {"a key given twice in a value", R"({"devices": [{"a": 1, "a": 2}]})",
       "the key \"a\" is given twice"},
      {"a number beyond a double", R"({"elapsedTimes": [1e400]})",
       "a number beyond the range of a double"},
      {"a syntax error", "{\n  \"devices\": [\n    x\n  ]\n}", "not JSON (line 3)"},
      {"cut short", "{\"devices\": [", "not JSON (line 1)"},
      {"nearly a megabyte of device name", R"({"devices": [")" + nearlyAMegabyte + "\"]}",
       "unknown device \"" + first64 + "…\" (1048512 bytes)"},
      {"nearly a megabyte of locale", R"({"locales": [")" + nearlyAMegabyte + "\"]}",
       "\"" + first64 + "…\" (1048512 bytes) is no locale"},
      {"nearly a megabyte of key", "{\"" + nearlyAMegabyte + "\": []}",
       "unknown key \"" + first64 + "…\" (1048512 bytes)"},
      {"a byte past a megabyte, refused before it is read",
       justPastTheBound + std::string((1 << 20) + 1 - justPastTheBound.size(), ' '),
       "is larger than 1 MiB"},
      {"a value given twice", R"({"schemes": ["dark", "light", "dark"]})",
       "schemes: \"dark\" is given twice"},
      // Two spellings of one value would make snapshots of one name.
      {"a whole number and its real", R"({"elapsedTimes": [3720, 3720.0]})",
       "elapsedTimes: 3720.0 is given twice (first as 3720)"},
      {"a number in an exponent", R"({"elapsedTimes": [3720, 3.72e3]})",
       "elapsedTimes: 3720.0 is given twice (first as 3720)"},
      {"zero and negative zero", R"({"elapsedTimes": [0, -0.0]})",
       "elapsedTimes: -0.0 is given twice (first as 0)"},
      {"a version without its zeros", R"({"systemVersions": ["17.0", "17"]})",
       "systemVersions: \"17\" is given twice (first as \"17.0\")"},
      {"a locale as a language tag", R"({"locales": ["en_US", "en-US"]})",
       "locales: \"en-US\" is given twice (first as \"en_US\")"},
      {"a locale in other letters", R"({"locales": ["ar_SA", "AR-sa"]})",
       "locales: \"AR-sa\" is given twice (first as \"ar_SA\")"},
      {"a language by its old code", R"({"locales": ["he", "iw"]})",
       "locales: \"iw\" is given twice (first as \"he\")"},
      {"a long list for a name", "{\"devices\": [" + longList + "]}",
       "devices: [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,2… (588891 bytes) "
       "is not a name"},
      {"a terminal escape", R"({"textSizes": ["\u001b[2J\u001b[31mhuge"]})",
       R"(unknown text size "\u001B[2J\u001B[31mhuge")"},
      {"a bidi override", R"({"systemVersions": ["\u202e4.61"]})",
       R"("\u202E4.61" is not a system version)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = write(c.text);
    try {
      readSuiteFile(file);
      ADD_FAILURE() << "read";
    } catch (const InputError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with(file.string() + ": ")) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
      EXPECT_LT(message.size(), 400u) << message;
    }
  }
}

TEST_F(SuiteTest, ASuiteOfMoreSnapshotsThanItMayHaveIsRefusedBeforeAnyIsMade) {
  const auto elapsedTimes = [](std::size_t count) {
    std::string list = "[0";
    for (std::size_t i = 1; i < count; ++i) list += "," + std::to_string(i);
    return list + "]";
  };
  struct Case {
    const char* label;
    std::string text;
    const char* count;
  };
  const Case cases[] = {
      // Two home snapshots and five presentations of each elapsed time: just past the most.
      {"20,000 elapsed times in one scheme",
       R"({"schemes": ["dark"], "systemVersions": ["17.0"], "elapsedTimes": )" +
           elapsedTimes(20000) + "}",
       "100002"},
      // Axes multiply: a file well within its bound asks for millions.
      {"20,000 elapsed times in every text size on three devices",
       R"({"devices": ["iphone-15-pro", "iphone-15-pro-max", "iphone-13-mini"],
           "textSizes": ["xSmall", "small", "medium", "large", "xLarge", "xxLarge", "xxxLarge",
                         "accessibility1", "accessibility2", "accessibility3", "accessibility4",
                         "accessibility5"],
           "elapsedTimes": )" +
           elapsedTimes(20000) + "}",
       "5280288"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SuiteAxes axes = readSuiteFile(write(c.text));
    try {
      makeSuite(widgets(), world(), std::nullopt, axes);
      ADD_FAILURE() << "made";
    } catch (const RequestError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("the suite makes " + std::string(c.count) +
                          " snapshots, more than the 100000 a suite may have"),
                std::string::npos)
          << error.what();
    }
  }
}

// Scenario folders may be named with up to 255 bytes, which their escaped names triple: 36 Arabic
// letters already made files the file system refused.
TEST_F(SuiteTest, NamesWhoseFilesWouldNotFitAreCutAroundAHashOfTheWholeName) {
  const auto arabic = [](std::size_t letters, const char* middle = "ب") {
    std::string name;
    for (std::size_t i = 0; i < letters; ++i) name += i == letters / 2 ? middle : "ب";
    return name;
  };
  const fs::path scenarios = scratch_ / "scenarios";
  // The longest folder name there is, and another that differs from it in its middle letter
  // only: cut alike, their names must still differ.
  for (const std::string& folder :
       {std::string("at-work"), arabic(36), arabic(127), arabic(127, "ت"), std::string(255, 'a')}) {
    fs::create_directories(scenarios / folder);
  }
  const SuiteAxes axes =
      readSuiteFile(write(R"({"schemes": ["dark"], "systemVersions": ["17.0"]})"));
  const Suite suite = makeSuite(widgets(), world(), scenarios, axes);
  std::set<std::string> names;
  for (const Snapshot& snapshot : suite.snapshots) {
    // Its longest file, a report's ".reference.png" behind a temporary name's dot, process
    // number and attempt, fits 255 bytes.
    EXPECT_LE(("." + snapshot.name + ".reference.png.4194304.100").size(), 255u) << snapshot.name;
    EXPECT_TRUE(names.insert(snapshot.name).second) << snapshot.name;
  }
  EXPECT_EQ(names.size(), 6u * 2 + 5 * 4);
  // Names that fit are as they were; cut ones keep their start and their end.
  EXPECT_TRUE(names.contains("widget-at-work-systemSmall-dark-17.0.0"));
  EXPECT_TRUE(names.contains("widget-systemMedium-dark-17.0.0"));
  std::size_t cut = 0, cutFromTheLatinName = 0;
  for (const std::string& name : names) {
    if (name.size() < 228) continue;
    ++cut;
    EXPECT_EQ(name.size(), 228u) << name;
    EXPECT_TRUE(name.ends_with("-systemSmall-dark-17.0.0") ||
                name.ends_with("-systemMedium-dark-17.0.0"))
        << name;
    cutFromTheLatinName += name.starts_with("widget-" + std::string(139, 'a') + "-");
  }
  EXPECT_EQ(cut, 4u * 2);
  EXPECT_EQ(cutFromTheLatinName, 2u);
  // The same in every run.
  const Suite again = makeSuite(widgets(), world(), scenarios, axes);
  ASSERT_EQ(again.snapshots.size(), suite.snapshots.size());
  for (std::size_t i = 0; i < suite.snapshots.size(); ++i) {
    EXPECT_EQ(again.snapshots[i].name, suite.snapshots[i].name);
  }
}

}  // namespace
}  // namespace host
