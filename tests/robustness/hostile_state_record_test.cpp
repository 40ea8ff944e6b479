// Live Activity state records built to hurt the decoder: nested far past its depth limit, or
// holding bytes that are not UTF-8. Each is refused with a clear DecodingError, in the widget's
// description and through the `activity` and `inspect` commands, and no image is written.

#include <nlohmann/json.hpp>
#include <tuple>
#include <variant>

#include "platform/foundation/keyed_record.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "tests/robustness/hostile_world.hpp"

namespace robustness {
namespace {

using foundation::DecodingError;

const widgetkit::ActivityWidgetDescription& activityWidget() {
  static const std::vector<widgetkit::WidgetDescription> widgets =
      toval::TovalWidgetsBundle{}.body().descriptions();
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&widget))
      return *found;
  }
  throw std::logic_error("the bundle has no Live Activity");
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// `levels` containers in all, the record itself included.
std::string nestedUnderExtraKey(std::size_t levels) {
  return R"({"checkInDate": 819264600, "x": )" + repeated(R"({"a": )", levels - 1) + "1" +
         repeated("}", levels - 1) + "}";
}

class HostileStateRecordTest : public HostileWorldTest {
 protected:
  // Every way the host takes a record: the description, `activity` from a file, `inspect` from
  // standard input. Returns the DecodingError's message, empty when the record decodes.
  std::string refusal(const std::string& record) {
    std::string message;
    try {
      (void)activityWidget().presentations(record);
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << error.what();
      message = error.what();
    }
    const fs::path state = scratch_ / "state.json", image = scratch_ / "minimal.png";
    writeFile(state, record);
    const Outcome drawn = run({"activity", "--state", state.string(), "--presentation", "minimal",
                               "--out", image.string()});
    const Outcome inspected =
        run({"inspect", "activity", "--state", "-", "--presentation", "lock-screen"}, record);
    if (message.empty()) {
      EXPECT_EQ(drawn.status, 0) << drawn.err;
      EXPECT_EQ(inspected.status, 0) << inspected.err;
      EXPECT_TRUE(isValidUtf8(inspected.out));
      EXPECT_FALSE(parsedJsonOrDiscarded(inspected.out).is_discarded());
    } else {
      for (const Outcome* outcome : {&drawn, &inspected}) {
        EXPECT_EQ(outcome->status, 1) << outcome->err;
        EXPECT_NE(outcome->err.find("the state record does not decode"), std::string::npos)
            << outcome->err;
        EXPECT_EQ(outcome->out, "");
        EXPECT_TRUE(isValidUtf8(outcome->err)) << outcome->err;
      }
      EXPECT_FALSE(fs::exists(image));
    }
    // The doctor looks at what the others refuse, and reports the same refusal.
    const Outcome doctor = run({"doctor", "--json", "--state", state.string()});
    EXPECT_EQ(doctor.status, 0) << doctor.err;
    EXPECT_TRUE(isValidUtf8(doctor.out));
    bool refused = false;
    const nlohmann::json report = parsedJson(doctor.out);
    for (const auto& finding : report["findings"]) {
      refused = refused || finding["code"] == "dataCorrupted";
    }
    EXPECT_EQ(refused, !message.empty()) << doctor.out.substr(0, 2000);
    fs::remove(state);
    fs::remove(image);
    return message;
  }
};

TEST_F(HostileStateRecordTest, RecordsNestedPastTheLimitAreRefusedAsTooDeep) {
  const std::size_t limit = foundation::JSONDecoder::maximumNestingDepth;
  struct Case {
    const char* label;
    std::string record;
    bool decodes;
  };
  const std::vector<Case> cases = {
      {"at the limit, under a key nobody reads", nestedUnderExtraKey(limit), true},
      {"one past the limit", nestedUnderExtraKey(limit + 1), false},
      {"thousands of objects deep", nestedUnderExtraKey(5000), false},
      {"a hundred thousand arrays and nothing else", repeated("[", 100000) + repeated("]", 100000),
       false},
      {"unclosed arrays as the date", R"({"checkInDate": )" + repeated("[", 200000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string message = refusal(c.record);
    if (c.decodes) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find("deeper than " + std::to_string(limit)), std::string::npos) << message;
    }
  }
}

TEST_F(HostileStateRecordTest, BytesThatAreNotUtf8AreRefusedWhereverTheyAre) {
  struct Case {
    const char* label;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"a stray byte in a value nobody reads", "{\"checkInDate\": 819264600, \"n\": \"\xFF\"}"},
      {"a stray byte in a key", "{\"checkInDate\": 819264600, \"\xFE\": 1}"},
      {"an overlong slash", "{\"checkInDate\": 819264600, \"n\": \"\xC0\xAF\"}"},
      {"an encoded surrogate", "{\"checkInDate\": 819264600, \"n\": \"\xED\xA0\x80\"}"},
      {"a sequence cut short at the end", "{\"checkInDate\": 819264600, \"n\": \"\xE2\x82"},
      {"Latin-1 text", "{\"checkInDate\": 819264600, \"name\": \"Jos\xE9\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NE(refusal(c.record), "");
  }
}

// A record past the size limit is refused alike from a file and from standard input, which is
// read only up to the limit: a valid record padded to 2 MiB once drew from standard input.
TEST_F(HostileStateRecordTest, StandardInputStopsAtTheSizeLimitAsAFileDoes) {
  const std::string padded = std::string(2 << 20, ' ') + R"({"checkInDate": 819264600})";
  const fs::path state = scratch_ / "padded.json";
  writeFile(state, padded);
  for (const auto& [label, from, input] :
       {std::tuple<const char*, std::string, std::string>{"a file", state.string(), ""},
        {"standard input", "-", padded}}) {
    SCOPED_TRACE(label);
    const Outcome inspected =
        run({"inspect", "activity", "--state", from, "--presentation", "minimal"}, input);
    EXPECT_EQ(inspected.status, 1);
    EXPECT_NE(inspected.err.find("larger than a state record can be (1 MiB)"), std::string::npos)
        << inspected.err;
  }
  // Endless input ends as soon as the limit is passed.
  const fs::path err = scratch_ / "endless.err";
  const int status =
      std::system(("ulimit -t " + std::to_string(kCpuSeconds) + "; " + quoted(TOVAL_WIDGETS_EXE) +
                   " inspect activity --state - --presentation minimal"
                   " </dev/zero >/dev/null 2>" +
                   quoted(err))
                      .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(readFile(err).find("standard input is larger"), std::string::npos) << readFile(err);
}

// Check-ins far from the reference date: the counter never shows more than its 20 hours, nor a
// start that has not come.
TEST_F(HostileStateRecordTest, TheTimerStaysWithinTwentyHoursForCheckInsFarAway) {
  const auto timerTexts = [](const nlohmann::json& node, auto& self,
                             std::vector<std::string>& texts) -> void {
    if (node.contains("text")) texts.push_back(node["text"]);
    if (node.contains("children"))
      for (const auto& child : node["children"]) self(child, self, texts);
  };
  struct Case {
    const char* checkIn;
    const char* shown;
  };
  for (const Case& c : {Case{"-1e21", "20:00:00"}, Case{"-1e19", "20:00:00"},
                        Case{"-1e15", "20:00:00"}, Case{"1e21", "0:00"}}) {
    SCOPED_TRACE(c.checkIn);
    const Outcome inspected =
        run({"inspect", "activity", "--state", "-", "--presentation", "lock-screen"},
            std::string(R"({"checkInDate": )") + c.checkIn + "}");
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    std::vector<std::string> texts;
    timerTexts(parsedJson(inspected.out)["tree"], timerTexts, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.shown), texts.end())
        << nlohmann::json(texts).dump();
  }
}

}  // namespace
}  // namespace robustness
