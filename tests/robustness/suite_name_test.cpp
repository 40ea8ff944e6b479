// Suite names that would reach outside the containers root, given to the shared defaults directly
// and to the `defaults` tool: none opens, every write is refused as bad usage, and nothing appears
// anywhere around the root.

#include "platform/foundation/user_defaults.hpp"
#include "tests/robustness/hostile_world.hpp"

namespace robustness {
namespace {

class SuiteNameTest : public HostileWorldTest {};

TEST_F(SuiteNameTest, NamesThatLeaveTheContainersRootNeitherOpenNorWrite) {
  // The root sits two folders down in the scratch folder, so ".." and "../.." land in folders the
  // snapshot sees.
  fs::remove_all(containers());
  root_ = scratch_ / "a" / "b" / "containers";
  const fs::path root = containers();
  fs::create_directories(root / "group.toval");
  const auto before = snapshotOf(scratch_);

  struct Case {
    const char* label;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"parent", ".."},
      {"itself", "."},
      {"a sibling of the root", "../x"},
      {"two up", "../../x"},
      {"down and back up past the root", "group.toval/../../x"},
      {"an absolute path", (scratch_ / "abs").string()},
      {"a nested folder", "group.toval/Library"},
      {"empty", ""},
      {"longer than a file name", std::string(300, 'g')},
      {"too long for the store's temporary file", std::string(243, 'g')},
      {"a trailing slash", "group.toval/"},
  };
  foundation::UserDefaults::setContainersRoot(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(foundation::UserDefaults::isValidSuiteName(c.name));
    EXPECT_FALSE(foundation::UserDefaults::open(c.name).has_value());
  }
  EXPECT_FALSE(foundation::UserDefaults::open(std::string("group.toval\0/../x", 17)));
  foundation::UserDefaults::setContainersRoot({});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::vector<std::string>> requests = {
        {"defaults", "write", c.name, "widget_leave", "-int", "5"},
        {"defaults", "write", c.name, "widget_att_state", "in"},
        {"defaults", "delete", c.name},
        {"defaults", "read", c.name},
    };
    for (const auto& request : requests) {
      SCOPED_TRACE(request[1]);
      const Outcome outcome = run(request);
      EXPECT_EQ(outcome.status, 2) << outcome.err;
      EXPECT_NE(outcome.err.find("not a valid suite name"), std::string::npos) << outcome.err;
    }
  }
  EXPECT_EQ(snapshotOf(scratch_), before);
}

}  // namespace
}  // namespace robustness
