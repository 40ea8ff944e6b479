/*
 * Checks parseDuration against a table of texts, each paired with its seconds or with an empty
 * optional where parsing must fail.
 */
#include "workbench/cli/sweep_command.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace host {
namespace {

TEST(ParseDuration, ReadsUnitsInOrder) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  // A bare number means seconds only when it stands alone, so 1h30 is refused; units must descend
  // without repeats, as in 1h30m, 3600 + 1800 = 5400.
  const Case cases[] = {
      {"90", 90},       {"90s", 90},   {"45m", 2700},  {"21h", 75600}, {"1h30m", 5400},
      {"1h0m5s", 3605}, {"-5m", -300}, {"2.5h", 9000}, {"0", 0},       {"", {}},
      {"-", {}},        {"h", {}},     {"1h30", {}},   {"30m1h", {}},  {"1h1h", {}},
      {"5d", {}},       {"1 h", {}},   {"inf", {}},    {"--5m", {}},   {"1e400s", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDuration(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace host
