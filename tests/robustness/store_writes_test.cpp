// `defaults write` and `delete` as an attacker and a busy user meet them: links below the
// containers root, many writers at once, writers killed mid-write, a home folder that is not set.
// Each write stays inside the root, keeps what others wrote, and leaves nothing behind.

#include <sys/inotify.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/property_list_reader.hpp"
#include "tests/robustness/hostile_world.hpp"

namespace robustness {
namespace {

using foundation::PropertyListValue;
using nlohmann::json;

class StoreWritesTest : public HostileWorldTest {
 protected:
  PropertyListValue::Dictionary storedEntries() const {
    const auto reader = foundation::PropertyListReader::open(readFile(storePath()));
    EXPECT_TRUE(reader);
    return reader ? reader->readableEntries() : PropertyListValue::Dictionary{};
  }

  std::vector<std::string> namesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A link in place of any folder from the suite's container down: the write is refused, and
// nothing appears where the link points.
TEST_F(StoreWritesTest, LinksBelowTheRootAreNotWrittenThrough) {
  const fs::path suite = containers() / kSuite;
  struct Case {
    const char* label;
    fs::path link;  // made a link to the outside folder
  };
  const std::vector<Case> cases = {
      {"the container", suite},
      {"Library", suite / "Library"},
      {"Preferences", suite / "Library" / "Preferences"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(containers());
    fs::remove_all(scratch_ / "outside");
    fs::create_directories(scratch_ / "outside");
    fs::create_directories(c.link.parent_path());
    fs::create_directory_symlink(scratch_ / "outside", c.link);
    const auto before = snapshotOf(scratch_);

    const Outcome write = run({"defaults", "write", kSuite, "widget_leave", "-int", "5"});
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("is not a folder; not writing through it"), std::string::npos)
        << write.err;
    const Outcome removal = run({"defaults", "delete", kSuite});
    EXPECT_NE(removal.status, 0);
    EXPECT_EQ(snapshotOf(scratch_), before);
  }
}

// Eight processes writing twenty keys each, all at once: every write that exits 0 is kept.
TEST_F(StoreWritesTest, WritesFromManyProcessesAtOnceAreAllKept) {
  fs::create_directories(containers() / kSuite);
  constexpr int kWriters = 8;
  constexpr int kKeys = 20;
  const fs::path failures = scratch_ / "failures";
  std::string script;
  for (int writer = 0; writer < kWriters; ++writer) {
    script += "( for k in $(seq " + std::to_string(kKeys) + "); do " + quoted(TOVAL_WIDGETS_EXE) +
              " --containers " + quoted(containers()) + " defaults write " + kSuite + " w" +
              std::to_string(writer) + "_$k -int $k || echo w" + std::to_string(writer) + "_$k >>" +
              quoted(failures) + "; done ) & ";
  }
  script += "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_FALSE(fs::exists(failures)) << readFile(failures);

  const auto entries = storedEntries();
  EXPECT_EQ(entries.size(), std::size_t{kWriters * kKeys});
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int k = 1; k <= kKeys; ++k) {
      const std::string key = "w" + std::to_string(writer) + "_" + std::to_string(k);
      EXPECT_TRUE(entries.contains(key)) << key;
    }
  }
  EXPECT_EQ(namesIn(storePath().parent_path()), std::vector<std::string>{"group.toval.plist"});
}

// One long text written under many keys, as a user copies a value around: the store the writes
// make is one every later write and delete reads back, whatever the text's script.
TEST_F(StoreWritesTest, OneLongTextUnderManyKeysLeavesAStoreLaterWritesTake) {
  std::string arabic;
  while (arabic.size() < 100000) arabic += "\u062D";
  const struct {
    const char* label;
    std::string text;  // 100 KB, under an argument's limit of 128 KiB
  } cases[] = {
      {"ASCII", std::string(100000, 'x')},
      {"Arabic, stored as UTF-16", arabic},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    fs::remove_all(containers());
    json expected = json::object();
    for (int k = 1; k <= 12; ++k) {
      const std::string key = "copy_" + std::to_string(k);
      const Outcome write = run({"defaults", "write", kSuite, key, row.text});
      ASSERT_EQ(write.status, 0) << key << ": " << write.err;
      expected[key] = row.text;
    }
    const Outcome more = run({"defaults", "write", kSuite, "widget_leave", "-int", "3"});
    EXPECT_EQ(more.status, 0) << more.err;
    expected["widget_leave"] = 3;
    const Outcome removal = run({"defaults", "delete", kSuite, "copy_1"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    expected.erase("copy_1");

    const Outcome listing = run({"defaults", "read", kSuite});
    EXPECT_EQ(listing.status, 0) << listing.err;
    ASSERT_TRUE(json::accept(listing.out));
    EXPECT_TRUE(json::parse(listing.out) == expected);
    const Outcome all = run({"defaults", "delete", kSuite});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(storedEntries().empty());
  }
}

// Deleting every key replaces the store once: readers see it whole or empty, never in between.
TEST_F(StoreWritesTest, DeletingTheWholeSuiteIsOneWrite) {
  PropertyListValue::Dictionary entries;
  for (int i = 0; i < 200; ++i)
    entries.emplace("k" + std::to_string(i), PropertyListValue::integer(i));
  writeStore(entries);

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Creations too: each temporary's creation comes between two replacements, which inotify would
  // otherwise merge into one event.
  ASSERT_GE(::inotify_add_watch(watch, storePath().parent_path().c_str(), IN_MOVED_TO | IN_CREATE),
            0);
  const Outcome removal = run({"defaults", "delete", kSuite});
  EXPECT_EQ(removal.status, 0) << removal.err;
  int replacements = 0;
  alignas(inotify_event) char events[64 * 1024];
  for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
          std::string_view(event->name) == "group.toval.plist") {
        ++replacements;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  EXPECT_EQ(replacements, 1);
  EXPECT_TRUE(storedEntries().empty());
  EXPECT_EQ(parsedJson(run({"defaults", "read", kSuite}).out), json::object());
}

// What a writer killed mid-write leaves (kill -9, a crash, a file-size limit) is cleared by the
// next write of the same store; temporaries of other stores and other files stay.
TEST_F(StoreWritesTest, TheNextWriteClearsTheTemporariesKilledWritersLeft) {
  ASSERT_EQ(run({"defaults", "write", kSuite, "widget_leave", "-int", "1"}).status, 0);
  const fs::path preferences = storePath().parent_path();
  // A writer stopped by a file-size limit as it wrote a value larger than the limit.
  const Outcome limited =
      runAfter("ulimit -f 8", {"defaults", "write", kSuite, "blob", std::string(64 << 10, 'b')});
  EXPECT_NE(limited.status, 0);
  writeFile(preferences / "group.toval.plist.Ab12Cd", "half a store");
  for (const char* other : {"group.other.plist.Ab12Cd", "group.toval.plist.keep", "notes.txt"}) {
    writeFile(preferences / other, "not ours");
  }
  ASSERT_GT(namesIn(preferences).size(), 4u);

  ASSERT_EQ(run({"defaults", "write", kSuite, "widget_leave", "-int", "2"}).status, 0);
  EXPECT_EQ(namesIn(preferences),
            (std::vector<std::string>{"group.other.plist.Ab12Cd", "group.toval.plist",
                                      "group.toval.plist.keep", "notes.txt"}));
  EXPECT_EQ(storedEntries(),
            (PropertyListValue::Dictionary{{"widget_leave", PropertyListValue::integer(2)}}));
}

// Without HOME (unset, empty or relative) and XDG_DATA_HOME the default root comes from the
// password database, never from the folder a run starts in.
TEST_F(StoreWritesTest, WithoutAHomeTheDefaultRootIsNeverTheWorkingFolder) {
  // A store where a root relative to the working folder would find it.
  const fs::path relativeRoot = scratch_ / ".local/share/toval-widgets/containers";
  writeFile(relativeRoot / kSuite / "Library/Preferences/group.toval.plist",
            foundation::writeBinaryPropertyList({{"widget_leave", PropertyListValue::integer(7)}}));
  const auto before = snapshotOf(scratch_);
  for (const char* home : {"-u HOME", "HOME=", "HOME=."}) {
    SCOPED_TRACE(home);
    const Outcome run =
        toval_test::runProgram(TOVAL_WIDGETS_EXE, {"--now", kNow, "timeline"},
                               {.setup = "cd " + quoted(scratch_),
                                .environment = "-u XDG_DATA_HOME " + std::string(home)});
    const std::string printed = run.out + run.err;
    ASSERT_EQ(run.status, 0) << printed;
    EXPECT_EQ(parsedJson(printed)["entries"][0]["leaveRemaining"], nullptr) << printed;
  }
  EXPECT_EQ(snapshotOf(scratch_), before);
}

}  // namespace
}  // namespace robustness
