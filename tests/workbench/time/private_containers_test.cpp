/*
 * Opens a suite twice, in place and through a private copy, and requires the same outcome for many
 * shapes its container can take on disk. The fixture lays out a source root, a case shapes it, and
 * openIn opens the suite in a given world and gathers the report and one value for comparison. A
 * second test checks what the copy holds and that it disappears with its owner. The
 * PrivateContainers object must therefore stay alive while a world taken from it is read.
 */
#include "workbench/time/private_containers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using foundation::PropertyListValue;
using foundation::UserDefaults;

// Names both the suite's folder and, with ".plist" added, its store file.
constexpr const char* kSuite = "group.t";

// Starts each test with an empty source root. The paths build on one another down to
// containers/group.t/Library/Preferences/group.t.plist, and a test makes as much of that chain as
// it needs.
class PrivateContainersTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-private-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(source());
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path source() const { return scratch_ / "containers"; }
  fs::path preferences() const { return source() / kSuite / "Library" / "Preferences"; }
  fs::path store() const { return preferences() / (std::string(kSuite) + ".plist"); }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The smallest store that shows a successful read: its one key, "k", is the one openIn asks for.
  static std::string aStore() {
    return foundation::writeBinaryPropertyList(
        PropertyListValue::Dictionary{{"k", PropertyListValue::string("v")}});
  }

  fs::path scratch_;
};

// What one opening gave. The value is empty both when the suite did not open and when it lacks the
// key; the two report fields tell such cases apart.
struct Opened {
  UserDefaults::OpenReport::Container container;
  UserDefaults::OpenReport::Store store;
  std::optional<PropertyListValue> value;
};

Opened openIn(const HostWorld& world) {
  // Declared first so that the world is still in force when the return statement reads the value.
  const foundation::WorldScope scope(world.threadWorld());
  UserDefaults::OpenReport report;
  const auto defaults = UserDefaults::open(kSuite, &report);
  return {report.container, report.store,
          defaults ? defaults->objectForKey("k") : std::optional<PropertyListValue>()};
}

// Every shape a suite's container can take reads in the copy as it reads in place.
TEST_F(PrivateContainersTest, ASuiteReadsInTheCopyAsItReadsInPlace) {
  const fs::path elsewhere = scratch_ / "elsewhere";
  struct Case {
    const char* label;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a store", [&] { write(store(), aStore()); }},
      {"no container", [] {}},
      {"a container without a store", [&] { fs::create_directories(source() / kSuite); }},
      {"a store that is not a property list", [&] { write(store(), "not a store"); }},
      {"an empty store", [&] { write(store(), ""); }},
      {"a store that is a link",
       [&] {
         write(elsewhere / "linked.plist", aStore());
         fs::create_directories(preferences());
         fs::create_symlink(elsewhere / "linked.plist", store());
       }},
      {"a store that is a FIFO",
       [&] {
         fs::create_directories(preferences());
         // Opening a FIFO for reading normally blocks until a writer comes, so a reader that
         // treats it as a plain file would hang here. A failed ASSERT leaves only this lambda, not
         // the test.
         ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
       }},
      {"a store that is a folder", [&] { fs::create_directories(store()); }},
      {"a store larger than a store may be",
       [&] {
         write(store(), "");
         // One byte over the limit, set by resizing so that no content has to be written. The file
         // must exist first, hence the empty write.
         fs::resize_file(store(), UserDefaults::maxStoreSize + 1);
       }},
      {"a container that is a file", [&] { write(source() / kSuite, "x"); }},
      {"Library a link to a folder elsewhere",
       [&] {
         // The link stands in the middle of the path, not at the store itself, and the folders
         // below it exist only elsewhere.
         write(elsewhere / "Library" / "Preferences" / (std::string(kSuite) + ".plist"), aStore());
         fs::create_directories(source() / kSuite);
         fs::create_symlink(elsewhere / "Library", source() / kSuite / "Library");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(source());
    // Removing the source removes a link but not what it points to, so the link's target is
    // cleared separately.
    fs::remove_all(elsewhere);
    fs::create_directories(source());
    c.make();
    HostWorld inPlace;
    inPlace.containersRoot = source();
    // The reading in place sets the standard, so no case states its outcome by hand.
    const Opened expected = openIn(inPlace);

    PrivateContainers containers(source());
    // Made from the same world as the reading in place, so both start from equal settings.
    const Opened copied = openIn(containers.world(inPlace));
    EXPECT_EQ(copied.container, expected.container);
    EXPECT_EQ(copied.store, expected.store);
    EXPECT_EQ(copied.value, expected.value);
    // The suite is listed once in each case, even where it has no container at all.
    EXPECT_EQ(containers.suitesOpened(), std::vector<std::string>{kSuite});
  }
}

TEST_F(PrivateContainersTest, HoldOnlyWhatAStoresOpenReadsAndGoWhenDone) {
  write(store(), aStore());
  // What a copy of the whole root took in: a 20 GB file, a FIFO that blocked it, another app.
  write(source() / kSuite / "Library" / "Caches" / "huge", "");
  // 20 << 30 is 21,474,836,480, too much for a 32-bit int, hence the wider type. Copying this file
  // would show in the set of held paths below.
  fs::resize_file(source() / kSuite / "Library" / "Caches" / "huge", std::uintmax_t{20} << 30);
  fs::create_directories(source() / "group.other");
  ASSERT_EQ(::mkfifo((source() / "group.other" / "pipe").c_str(), 0600), 0);
  write(source() / "group.other" / "Library" / "Preferences" / "group.other.plist", aStore());

  // Outlives the block, so the path can still be checked once its owner is gone.
  fs::path root;
  {
    PrivateContainers containers(source());
    root = containers.root();
    HostWorld world;
    world.containersRoot = source();
    // The suite is opened before the listing, so the listing includes whatever opening it brought
    // in.
    EXPECT_EQ(openIn(containers.world(world)).value, PropertyListValue::string("v"));
    std::set<std::string> held;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      held.insert(fs::relative(item.path(), root).string());
    }
    // The walk yields folders as well as files, hence four entries for one store. Comparing the
    // whole set also catches extras such as Caches or group.other.
    const std::set<std::string> expected = {"group.t", "group.t/Library",
                                            "group.t/Library/Preferences",
                                            "group.t/Library/Preferences/group.t.plist"};
    EXPECT_EQ(held, expected);
    EXPECT_EQ(root.parent_path(), fs::temp_directory_path());
  }
  // Leaving the block destroyed the owner, and its folder must have gone with it; the source, pipe
  // included, must remain.
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(source() / "group.other" / "pipe"));
}

}  // namespace
}  // namespace host
