// The files people write for the audit, a suite and an allow list: what each key does to the
// axes, and every way a file is refused, naming the file and the key.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/errors.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/audit/allow_list.hpp"
#include "workbench/audit/audit_suite.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// Built on the first call and kept in a function-local static, so the reference stays good for the
// rest of the program and later tests reuse the same descriptions.
const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const auto all = toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

// Gives each test a folder named after the process id alone: test programs running at once stay
// apart, while tests of one process take turns with the same path. That works because TearDown
// removes the folder, with whatever a test put there, before the next SetUp creates it again.
class AuditFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("toval-audit-files-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Each call overwrites the same file.json, so a test must read one text before it writes the
  // next. The stream is a temporary that closes at the end of its statement, which puts the bytes
  // on disk before the path is returned.
  fs::path write(const std::string& text) const {
    const fs::path file = folder_ / "file.json";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // The InputError's message, or empty when it reads.
  template <class Read>
  static std::string refusal(Read&& read) {
    // Only InputError counts as a refusal. An exception of another type passes through and fails
    // the test, so a reader that starts throwing something else is noticed.
    try {
      read();
    } catch (const InputError& error) {
      return error.what();
    }
    return {};
  }

  fs::path folder_;
};

TEST_F(AuditFilesTest, ASuiteNarrowsAndWidensEachAxis) {
  // The suite is laid over these axes, so they are also what an axis left out of the file is
  // compared with below.
  const AuditAxes defaults = defaultAuditAxes(widgets());
  const AuditAxes axes = readAuditSuite(write(R"({"presentations": ["small", "lock-screen"],
                "textSizes": ["accessibility5", "xSmall"],
                "locales": ["fr", "ar-XA"],
                "store": {"leave": ["widest", {"name": "five digits",
                                               "entries": {"widget_leave": 12345}}]},
                "elapsedTimes": [72000, -60],
                "devices": ["iphone-13-mini"],
                "schemes": ["dark"],
                "systemVersions": ["18.0"]})"),
                                        defaults);
  ASSERT_EQ(axes.presentations.size(), 2u);
  // The file says "small", yet the presentation answers with its full name: both spellings lead to
  // one presentation, which is why the table of refusals below can treat them as a duplicate.
  EXPECT_EQ(axes.presentations[0].name(), "systemSmall");
  EXPECT_EQ(axes.presentations[1].name(), "lock-screen");
  // Ordered axes are kept in their order whatever the file's.
  EXPECT_EQ(axes.textSizes,
            (std::vector{ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::accessibility5}));
  // The file lists 72000 before -60 and they come back ascending, as reals. A negative elapsed
  // time is accepted.
  EXPECT_EQ(axes.elapsedTimes, (std::vector{-60.0, 72000.0}));
  ASSERT_EQ(axes.locales.size(), 2u);
  EXPECT_FALSE(axes.locales[0].pseudo);
  EXPECT_TRUE(axes.locales[1].pseudo);
  // The pseudo-locale "ar-XA" carries the identifier of plain Arabic, so only the pseudo flag
  // tells the two apart.
  EXPECT_EQ(axes.locales[1].locale.identifier(), "ar");
  // The store axis the file names is replaced; the other keeps the widget's values.
  ASSERT_EQ(axes.store.size(), 2u);
  EXPECT_EQ(axes.store[0], defaults.store[0]);
  ASSERT_EQ(axes.store[1].values.size(), 2u);
  // A bare string picks one of the values the widget already has for that axis, while an object
  // brings a new value with its own entries. The two may be mixed in one list, and the file's
  // order is kept.
  EXPECT_EQ(axes.store[1].values[0].name, "widest");
  EXPECT_EQ(axes.store[1].values[1].entries.front().second,
            foundation::PropertyListValue::integer(12345));
  EXPECT_EQ(axes.devices.size(), 1u);
  EXPECT_EQ(axes.systemVersions.front().majorVersion, 18);
}

TEST_F(AuditFilesTest, ASuiteThatDoesNotReadIsRefusedNamingItsKey) {
  struct Case {
    const char* label;
    std::string text;
    std::string said;  // in the message, after the file's name
  };
  // Duplicates are judged by value and not by spelling: 17 equals 17.0, and -0.0 equals 0, with
  // both spellings quoted when they differ. The oversized file is valid JSON padded with 1048576
  // spaces, so only its size can refuse it. The long value is {"a":"yyy..."} written compactly: 6
  // bytes before the text, 5000 of text and 2 after make the 5008 reported, and the 6 with 58
  // letters make the 64 bytes quoted before the cut. 40000000 seconds is about 463 days, hence
  // more than a year.
  const std::vector<Case> cases = {
      {"not JSON", "{textSizes: []", "not JSON"},
      {"not an object", "[]", "must be a JSON object"},
      {"an unknown key", R"({"colours": ["red"]})", "colours: unknown key"},
      {"an unknown text size", R"({"textSizes": ["huge"]})",
       "textSizes: unknown text size \"huge\""},
      {"an unknown locale", R"({"locales": ["xx"]})", "locales: "},
      {"an unknown device", R"({"devices": ["pixel"]})", "devices: unknown device \"pixel\""},
      {"an unknown presentation", R"({"presentations": ["banner"]})",
       "presentations: unknown presentation \"banner\""},
      {"an unknown store axis", R"({"store": {"mood": ["happy"]}})",
       "store: unknown axis \"mood\""},
      {"an unknown store value", R"({"store": {"leave": ["lots"]}})",
       "store.leave: unknown value \"lots\""},
      {"a store value of an unknown kind", R"({"store": {"leave": [{"name": "list",
         "entries": {"widget_leave": [1]}}]}})",
       "store.leave.list.widget_leave: [1] is not"},
      {"a store value without entries", R"({"store": {"leave": [{"name": "none"}]}})",
       "store.leave.none: \"entries\" must be"},
      {"a value given twice", R"({"schemes": ["dark", "dark"]})", "schemes: dark is given twice"},
      {"a presentation in two spellings", R"({"presentations": ["systemSmall", "small"]})",
       "presentations: small is given twice (first as systemSmall)"},
      {"a whole number and its real", R"({"elapsedTimes": [3720, 3720.0]})",
       "elapsedTimes: 3720.0 is given twice (first as 3720)"},
      {"zero and negative zero", R"({"elapsedTimes": [0, -0.0]})",
       "elapsedTimes: -0.0 is given twice (first as 0)"},
      {"a version without its zeros", R"({"systemVersions": ["17.0", "17"]})",
       "systemVersions: 17 is given twice (first as 17.0)"},
      {"a locale as a language tag", R"({"locales": ["en_US", "en-US"]})",
       "locales: en-US is given twice (first as en_US)"},
      {"a store value by name and of its own", R"({"store": {"leave": ["0",
         {"name": "0", "entries": {"widget_leave": 1}}]}})",
       "store.leave: 0 is given twice"},
      {"an empty list", R"({"schemes": []})", "schemes: must be a list of one or more values"},
      {"a name that is no text", R"({"schemes": [1]})", "schemes: 1 is not a name"},
      {"a fraction of a second", R"({"elapsedTimes": [1.5]})", "elapsedTimes: 1.5 is not"},
      {"more than a year", R"({"elapsedTimes": [40000000]})", "elapsedTimes: 40000000 is not"},
      {"nested too deep", std::string(20, '[') + std::string(20, ']'), "nested deeper than 8"},
      {"a key given twice", R"({"schemes": ["dark"], "schemes": ["light"]})",
       "the key \"schemes\" is given twice"},
      {"larger than a megabyte", "{\"schemes\": [\"dark\"]}" + std::string(1 << 20, ' '),
       "larger than 1 MiB"},
      // What a message quotes of the file is escaped and cut, as the gate's messages are.
      {"a long value that is no name",
       R"({"schemes": [{"a": ")" + std::string(5000, 'y') + R"("}]})",
       "schemes: {\"a\":\"" + std::string(58, 'y') + "… (5008 bytes) is not a name"},
      {"a key that turns the line around", "{\"\u202Ecolours\": []}",
       "\\u202Ecolours: unknown key"},
  };
  const AuditAxes defaults = defaultAuditAxes(widgets());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = write(c.text);
    const std::string said = refusal([&] { readAuditSuite(file, defaults); });
    // The message must open with the file's full path. This also catches a file that was wrongly
    // accepted, since refusal() then returns an empty string, which cannot start with the path.
    EXPECT_TRUE(said.starts_with(file.string() + ": ")) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
}

TEST_F(AuditFilesTest, ASuiteThatIsNoRegularFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. Reading
  // /dev/zero to its end would not finish either. A reader that opened or read these before
  // checking their kind could therefore hang this test instead of failing it.
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& file : {fifo, fs::path("/dev/zero"), folder_}) {
    SCOPED_TRACE(file.string());
    // Empty axes are enough as defaults, because what is refused here is the file itself and not
    // one of its keys.
    const std::string said = refusal([&] { readAuditSuite(file, {}); });
    EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
  }
  // A path with nothing at it gets a message of its own, distinct from the one for something that
  // exists but is not a regular file.
  EXPECT_NE(refusal([&] { readAuditSuite(folder_ / "missing.json", {}); }).find("cannot be read"),
            std::string::npos);
}

TEST_F(AuditFilesTest, AnAllowListReadsEachFaultWithItsReason) {
  const std::vector<AllowedFault> allowed = readAllowList(write(R"({"faults": [
      {"code": "contrast", "presentation": "lock-screen", "element": "HStack[0]/Text[1]",
       "reason": "the brand's mark"},
      {"code": "timer-misfit", "presentation": "systemSmall", "element": "Text[0]",
       "reason": "known"}]})"));
  ASSERT_EQ(allowed.size(), 2u);
  // The fields are, in order, code, presentation, element and reason. Comparing the whole struct
  // would show two of them swapped, and the apostrophe in the reason must come through unchanged.
  EXPECT_EQ(allowed[0],
            (AllowedFault{"contrast", "lock-screen", "HStack[0]/Text[1]", "the brand's mark"}));
  EXPECT_EQ(allowed[1].code, "timer-misfit");
}

TEST_F(AuditFilesTest, AnAllowListThatDoesNotReadIsRefusedNamingItsKey) {
  // A complete entry that breaks no rule by itself. The table puts it twice in one list, so that
  // the repetition is the only thing left to refuse.
  const std::string fault =
      R"({"code": "overflow", "presentation": "expanded", "element": "Text[0]", "reason": "r"})";
  struct Case {
    const char* label;
    std::string text;
    std::string said;
  };
  // Each entry departs from a good list in one respect, so the expected message can be put down to
  // that. Positions count from zero: the repeated fault is reported at faults[1], the second of
  // the pair, and not at the first. A missing reason and an empty one are refused with the same
  // wording. The last text is a valid empty list followed by 1048577 newlines, refused for its
  // size alone.
  const std::vector<Case> cases = {
      {"not JSON", "{", "not JSON"},
      {"an unknown key", R"({"faults": [], "notes": 1})", "notes: unknown key"},
      {"no list of faults", R"({"faults": {}})", "faults: must be a list"},
      {"a fault of an unknown key",
       R"({"faults": [{"code": "overflow", "presentation": "expanded", "element": "Text[0]",
          "reason": "r", "since": "today"}]})",
       "faults[0].since: unknown key"},
      {"a fault without a reason",
       R"({"faults": [{"code": "overflow", "presentation": "expanded", "element": "Text[0]"}]})",
       "faults[0].reason: must be a text that is not empty"},
      {"an empty reason",
       R"({"faults": [{"code": "overflow", "presentation": "expanded", "element": "Text[0]",
          "reason": ""}]})",
       "faults[0].reason: must be a text"},
      {"an unknown code",
       R"({"faults": [{"code": "ugly", "presentation": "expanded", "element": "Text[0]",
          "reason": "r"}]})",
       "faults[0].code: unknown code \"ugly\""},
      {"an unknown presentation",
       R"({"faults": [{"code": "overflow", "presentation": "banner", "element": "Text[0]",
          "reason": "r"}]})",
       "faults[0].presentation: unknown presentation \"banner\""},
      {"a fault listed twice", "{\"faults\": [" + fault + ", " + fault + "]}",
       "faults[1]: the fault is listed twice"},
      {"larger than a megabyte", "{\"faults\": []}" + std::string((1 << 20) + 1, '\n'),
       "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Overwrites the previous case's file, so the path is the same in each round and
    // SCOPED_TRACE's label is what identifies the failing case.
    const fs::path file = write(c.text);
    const std::string said = refusal([&] { readAllowList(file); });
    // As for suites, an accepted list yields an empty message and fails here, before the key is
    // looked for.
    EXPECT_TRUE(said.starts_with(file.string() + ": ")) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace host
