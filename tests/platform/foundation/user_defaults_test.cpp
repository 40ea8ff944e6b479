/*
 * Exercises a per-suite preferences store kept as a property list under a containers root:
 * opening, typed reads, merged writes, refusals and use from several threads. The fixture gives
 * each test its own temporary root through a static setter, so the root is shared state that
 * TearDown must reset. Tests put a store file in place, open the suite, act through the returned
 * object and then check either a second open or the raw bytes on disk. Opening is lenient, since
 * an unusable file reads as empty, while writing is strict and throws without touching what is
 * there.
 */
#include "platform/foundation/user_defaults.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/foundation/property_list_writer.hpp"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using Value = PropertyListValue;
using Dictionary = PropertyListValue::Dictionary;

// Names both the container folder and, with ".plist" added, the store file inside it.
const std::string kSuite = "group.toval";

// A name that does not open gives an empty string, not an error, so a misspelt fixture surfaces
// later as a store that reads as empty.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TOVAL_SOURCE_DIR) + "/tests/platform/foundation/fixtures/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Throws through file_size when the path is missing, and follows a symbolic link, so for a linked
// store it returns the target's bytes.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(fs::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a test goes on to open it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Includes dot files, so a leftover temporary shows up whatever its name. Sorting is needed
// because directory iteration has no defined order.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Root can read and write whatever the permission bits say.
bool permissionsAreEnforced() {
  return geteuid() != 0;
}

// A fresh containers root for each test, removed afterwards.
class UserDefaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "user-defaults-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the string must be writable and holds the real
    // folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "containers";
    fs::create_directories(root_);
    UserDefaults::setContainersRoot(root_);
  }

  void TearDown() override {
    // An empty path drops the override, which puts the root back to the one derived from the
    // environment.
    UserDefaults::setContainersRoot({});
    // Tests take permissions away from folders, which would stop remove_all. The iterator visits a
    // folder before descending into it, so access granted here is in force by the time its
    // contents are listed.
    for (const auto& entry : fs::recursive_directory_iterator(base_)) {
      // is_directory follows links, so without the second check a link to a folder would have its
      // target's permissions changed.
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(base_);
  }

  fs::path container(const std::string& suite = kSuite) const { return root_ / suite; }
  fs::path preferences() const { return container() / "Library/Preferences"; }
  // For the default suite this is containers/group.toval/Library/Preferences/group.toval.plist.
  fs::path store() const { return preferences() / (kSuite + ".plist"); }

  void writeStore(const std::string& bytes) const { writeFile(store(), bytes); }

  fs::path base_;
  fs::path root_;
};

TEST_F(UserDefaultsTest, ReadsEveryKindInBothFormatsByTheIntegerAndTextRules) {
  // Each row gives the stored value, then its reading as a signed 64-bit integer and as text. A
  // whole real such as 3.0 reads as 3 but 2.5 has no integer, 2^63 is one past INT64_MAX so it has
  // text only, the string "12" is not turned into a number, and booleans have neither reading.
  const struct {
    const char* key;
    std::optional<Value> object;
    std::optional<std::int64_t> integer;
    std::optional<std::string> text;
  } cases[] = {
      {"widget_leave", Value::integer(12), 12, "12"},
      {"widget_att_state", Value::string("in"), std::nullopt, "in"},
      {"widget_att_time", Value::string("08:02"), std::nullopt, "08:02"},
      {"int_negative", Value::integer(-7), -7, "-7"},
      {"int_min", Value::integer(INT64_MIN), INT64_MIN, "-9223372036854775808"},
      {"int_2_63", Value::unsignedInteger(std::uint64_t{1} << 63), std::nullopt,
       "9223372036854775808"},
      {"int_u64_max", Value::unsignedInteger(UINT64_MAX), std::nullopt, "18446744073709551615"},
      {"real_half", Value::real(2.5), std::nullopt, "2.5"},
      {"real_whole", Value::real(3.0), 3, "3"},
      {"real_negative_whole", Value::real(-4.0), -4, "-4"},
      {"bool_true", Value::boolean(true), std::nullopt, std::nullopt},
      {"bool_false", Value::boolean(false), std::nullopt, std::nullopt},
      {"text_arabic", Value::string("\u062D\u0636\u0648\u0631"), std::nullopt,
       "\u062D\u0636\u0648\u0631"},
      {"text_emoji", Value::string("\U0001F642"), std::nullopt, "\U0001F642"},
      {"text_digits", Value::string("12"), std::nullopt, "12"},
      {"text_empty", Value::string(""), std::nullopt, ""},
      {"date", Value::date(736243320.0), std::nullopt, std::nullopt},
      {"data", Value::data({0x00, 0x01, 0xFE, 0xFF}), std::nullopt, std::nullopt},
      {"array", Value::array({Value::integer(1), Value::string("two"), Value::real(3.0)}),
       std::nullopt, std::nullopt},
      {"dict", Value::dictionary({{"n", Value::integer(5)}, {"nested", Value::boolean(true)}}),
       std::nullopt, std::nullopt},
      {"not_stored", std::nullopt, std::nullopt, std::nullopt},
  };
  // The same table runs against both encodings, so the two fixtures must hold identical entries.
  for (const char* file : {"store.binary.plist", "store.xml.plist"}) {
    writeStore(fixture(file));
    const auto defaults = UserDefaults::open(kSuite);
    ASSERT_TRUE(defaults) << file;
    Dictionary expectedEntries;
    for (const auto& row : cases) {
      const auto object = defaults->objectForKey(row.key);
      EXPECT_EQ(object, row.object) << file << ": " << row.key;
      // wholeInt64 belongs to the value, so a key that is not stored has to be handled before the
      // call.
      EXPECT_EQ(object ? object->wholeInt64() : std::nullopt, row.integer)
          << file << ": " << row.key;
      EXPECT_EQ(defaults->stringForKey(row.key), row.text) << file << ": " << row.key;
      // "not_stored" has no object and is left out, which leaves 20 expected entries from 21 rows.
      // Comparing whole dictionaries also catches an entry in the fixture that the table lacks.
      if (row.object) expectedEntries.emplace(row.key, *row.object);
    }
    EXPECT_EQ(defaults->dictionaryRepresentation(), expectedEntries) << file;
  }
}

TEST_F(UserDefaultsTest, TextOfARealFollowsSixteenSignificantDigits) {
  // Sixteen digits cut 1/3 after sixteen threes and let 0.1 print without its binary tail. 1e16
  // would need seventeen digits written out, so it takes the exponent form, and negative zero
  // keeps its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},
               {1.0 / 3, "0.3333333333333333"},
               {-0.0, "-0"},
               {1e16, "1e+16"},
               {123456.75, "123456.75"}};
  for (const auto& row : cases) {
    writeStore(writeBinaryPropertyList(Dictionary{{"k", Value::real(row.value)}}));
    EXPECT_EQ(UserDefaults::open(kSuite)->stringForKey("k"), row.text) << row.text;
  }
}

TEST_F(UserDefaultsTest, OpensOnlySuiteNamesThatNameAFolderDirectlyUnderTheRoot) {
  // A 242-byte name makes a 248-byte file name with ".plist"; the limit is set by the longer name
  // of the temporary file, not by the store's own. The NUL row passes its length, 11, because a
  // plain literal would end at the NUL and become the valid name "group".
  const struct {
    const char* label;
    std::string name;
    bool valid;
  } cases[] = {
      {"app group", "group.toval", true},
      {"leading dot", ".hidden", true},
      {"three dots", "...", true},
      {"space and Arabic", "group \u062A\u0648\u0641\u0627\u0644", true},
      {"longest", std::string(242, 'g'), true},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"slash inside", "group/toval", false},
      {"climbing out", "../escape", false},
      {"absolute", "/tmp", false},
      {"trailing slash", "group.toval/", false},
      {"NUL inside", std::string("group\0toval", 11), false},
      {"too long for its temporary's file name", std::string(243, 'g'), false},
  };
  // These folders make "../escape" and "group/toval" lead to something real, so their refusal
  // comes from the name rule and not from a missing folder.
  fs::create_directories(base_ / "escape");
  fs::create_directories(root_ / "group/toval");
  for (const auto& row : cases) {
    EXPECT_EQ(UserDefaults::isValidSuiteName(row.name), row.valid) << row.label;
    // Valid names need their container first, because open also fails when the folder is absent.
    if (row.valid) fs::create_directories(root_ / row.name);
    EXPECT_EQ(UserDefaults::open(row.name).has_value(), row.valid) << row.label;
  }
}

TEST_F(UserDefaultsTest, OpeningNeedsAReadableContainerButNotAStore) {
  EXPECT_FALSE(UserDefaults::open(kSuite)) << "no container";

  // Puts a regular file where the folder belongs; it has to go again before the folder can be
  // created below.
  writeFile(container(), "a file, not a folder");
  EXPECT_FALSE(UserDefaults::open(kSuite)) << "container is a file";
  fs::remove(container());

  fs::create_directories(container());
  const auto empty = UserDefaults::open(kSuite);
  ASSERT_TRUE(empty) << "container without a store";
  EXPECT_TRUE(empty->dictionaryRepresentation().empty());
  // The path is reported even though no file exists there yet.
  EXPECT_EQ(empty->storePath(), store());

  if (permissionsAreEnforced()) {
    // The container still exists here, so this separates "cannot be read" from "not there".
    // TearDown gives the access back.
    fs::permissions(container(), fs::perms::none);
    EXPECT_FALSE(UserDefaults::open(kSuite)) << "unreadable container";
  }
}

TEST_F(UserDefaultsTest, AnUnusableStoreFileReadsAsEmpty) {
  const std::string valid = fixture("store.binary.plist");
  const struct {
    const char* label;
    std::function<void()> make;
    bool readable;
  } cases[] = {
      {"valid binary", [&] { writeStore(valid); }, true},
      {"valid XML", [&] { writeStore(fixture("store.xml.plist")); }, true},
      {"missing", [&] { fs::create_directories(preferences()); }, false},
      {"empty", [&] { writeStore(""); }, false},
      {"truncated", [&] { writeStore(valid.substr(0, valid.size() / 2)); }, false},
      {"corrupt", [&] { writeStore("bplist00" + std::string(100, '\xFF')); }, false},
      {"broken XML", [&] { writeStore(fixture("store.xml.plist").substr(0, 400)); }, false},
      {"top-level array",
       [&] { writeStore("<plist><array><integer>12</integer></array></plist>"); }, false},
      {"symbolic link to a valid store",
       [&] {
         // The link's target is a valid store, so an empty result can only come from refusing the
         // link itself.
         writeFile(base_ / "elsewhere.plist", valid);
         fs::create_directories(preferences());
         fs::create_symlink(base_ / "elsewhere.plist", store());
       },
       false},
      {"folder", [&] { fs::create_directories(store()); }, false},
      {"FIFO",
       [&] {
         fs::create_directories(preferences());
         // Opening a FIFO for reading normally blocks until a writer appears, so code that did so
         // would hang this row instead of failing it.
         ASSERT_EQ(mkfifo(store().c_str(), 0600), 0);
       },
       false},
      {"larger than the cap",
       [&] {
         writeStore(valid);
         // Growing the file pads it with zero bytes to exactly one byte over the cap.
         fs::resize_file(store(), UserDefaults::maxStoreSize + 1);
       },
       false},
      {"unreadable",
       [&] {
         writeStore(valid);
         // Root reads the file despite its mode, which is why the expected result depends on the
         // user running the test.
         fs::permissions(store(), fs::perms::none);
       },
       !permissionsAreEnforced()},
  };
  for (const auto& row : cases) {
    // A row may leave a folder, link or FIFO at the store's path, so the next one starts from a
    // new container.
    fs::remove_all(container());
    fs::create_directories(container());
    row.make();
    const auto defaults = UserDefaults::open(kSuite);
    // Opening succeeds for unusable files too: the container decides whether there is an object,
    // the file only what it holds.
    ASSERT_TRUE(defaults) << row.label;
    EXPECT_EQ(defaults->objectForKey("widget_leave"),
              row.readable ? std::optional(Value::integer(12)) : std::nullopt)
        << row.label;
    EXPECT_EQ(defaults->dictionaryRepresentation().empty(), !row.readable) << row.label;
  }
}

TEST_F(UserDefaultsTest, WritesRoundTripThroughAFreshOpen) {
  fs::create_directories(container());
  const Value nested = Value::dictionary(
      {{"list", Value::array({Value::integer(-1), Value::unsignedInteger(UINT64_MAX)})}});
  const struct {
    const char* key;
    Value value;
  } cases[] = {
      {"widget_leave", Value::integer(12)},
      {"widget_att_state", Value::string("in")},
      {"widget_att_time", Value::string("08:02")},
      {"negative", Value::integer(-3)},
      {"real", Value::real(2.5)},
      {"flag", Value::boolean(false)},
      {"when", Value::date(736243320.0)},
      {"blob", Value::data({1, 2, 3})},
      {"\u0645\u0641\u062A\u0627\u062D", Value::string("\u0642\u064A\u0645\u0629")},
      {"nested", nested},
  };
  Dictionary expected;
  for (const auto& row : cases) {
    // A new object for each row means every write has to carry over the entries already in the
    // file, not just those it set itself.
    auto defaults = UserDefaults::open(kSuite);
    ASSERT_TRUE(defaults);
    defaults->set(row.key, row.value);
    EXPECT_EQ(defaults->objectForKey(row.key), row.value) << "same object sees it: " << row.key;
    expected.insert_or_assign(row.key, row.value);
    EXPECT_EQ(UserDefaults::open(kSuite)->dictionaryRepresentation(), expected) << row.key;
  }
  EXPECT_EQ(contents(store()).substr(0, 8), "bplist00");
  // The store holds user data, so its mode must come out as 0600 whatever the umask would
  // otherwise allow.
  EXPECT_EQ(fs::status(store()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  auto defaults = UserDefaults::open(kSuite);
  defaults->set("widget_leave", Value::integer(11));
  EXPECT_EQ(UserDefaults::open(kSuite)->objectForKey("widget_leave"), Value::integer(11));
  EXPECT_TRUE(defaults->removeObject("widget_att_time"));
  EXPECT_EQ(UserDefaults::open(kSuite)->objectForKey("widget_att_time"), std::nullopt);
  EXPECT_EQ(defaults->objectForKey("widget_att_time"), std::nullopt);
  // Ten entries were written; replacing widget_leave adds none and removing widget_att_time takes
  // one, leaving nine.
  EXPECT_EQ(UserDefaults::open(kSuite)->dictionaryRepresentation().size(), expected.size() - 1);
}

TEST_F(UserDefaultsTest, AWriteKeepsWhatOthersWroteSinceOpenAndConvertsXmlToBinary) {
  writeStore(fixture("store.xml.plist"));
  // Both objects are opened before either writes, so neither starts out knowing the other's key.
  // from_second survives only if set merges into the file as it is at that moment, not into what
  // was read at open.
  auto first = UserDefaults::open(kSuite);
  auto second = UserDefaults::open(kSuite);
  second->set("from_second", Value::integer(2));
  first->set("from_first", Value::integer(1));

  const auto after = UserDefaults::open(kSuite);
  Dictionary expected = UserDefaults::open(kSuite)->dictionaryRepresentation();
  // The 20 entries of the fixture plus one from each writer.
  EXPECT_EQ(expected.size(), 22u);
  EXPECT_EQ(after->objectForKey("from_second"), Value::integer(2));
  EXPECT_EQ(after->objectForKey("from_first"), Value::integer(1));
  EXPECT_EQ(after->objectForKey("int_u64_max"), Value::unsignedInteger(UINT64_MAX));
  EXPECT_TRUE(after->everyEntryReads());
  EXPECT_EQ(contents(store()).substr(0, 8), "bplist00");
}

TEST_F(UserDefaultsTest, RemovingAMissingKeyWritesNothing) {
  fs::create_directories(container());
  auto defaults = UserDefaults::open(kSuite);
  EXPECT_FALSE(defaults->removeObject("widget_leave"));
  // Removing from a store that does not exist must not create the folders that a first write
  // would.
  EXPECT_FALSE(fs::exists(container() / "Library"));
}

TEST_F(UserDefaultsTest, AFailedWriteLeavesTheStoreAsItWasAndNoTemporaryFile) {
  const std::string original =
      writeBinaryPropertyList(Dictionary{{"widget_leave", Value::integer(12)}});
  const struct {
    const char* label;
    std::function<void()> make;  // after the store is written and opened
    std::function<void()> undo;
    bool needsPermissions;
  } cases[] = {
      {"read-only folder",
       [&] { fs::permissions(preferences(), fs::perms::owner_read | fs::perms::owner_exec); },
       [&] { fs::permissions(preferences(), fs::perms::owner_all); }, true},
      {"file size limit",
       [] {
         // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
         // ignored, the write returns an error that the store can report.
         std::signal(SIGXFSZ, SIG_IGN);
         // Only the soft limit is lowered, so undo can raise it again. The 64 KiB blob exceeds
         // 4096 bytes, so the write fails part way through.
         const rlimit limit{4096, RLIM_INFINITY};
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
       },
       [] {
         const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       false},
  };
  for (const auto& row : cases) {
    if (row.needsPermissions && !permissionsAreEnforced()) {
      // Root writes into read-only folders; the file-size case covers a failing write instead.
      std::cout << "skipped as root: " << row.label << "\n";
      continue;
    }
    fs::remove_all(container());
    writeStore(original);
    auto defaults = UserDefaults::open(kSuite);
    ASSERT_TRUE(defaults);
    // Runs after the open, so the failure hits the write and not the read.
    row.make();
    EXPECT_THROW(defaults->set("blob", Value::data(Value::Data(64 * 1024, 7))), std::system_error)
        << row.label;
    // The limit covers the whole process and the folder mode would block the next row's cleanup,
    // so both are lifted before anything else is checked. EXPECT_THROW does not return on failure,
    // so this line is still reached.
    row.undo();
    EXPECT_EQ(contents(store()), original) << row.label;
    EXPECT_EQ(namesIn(preferences()), std::vector<std::string>{kSuite + ".plist"}) << row.label;
    // The object's own view must not show a value that never reached the disk.
    EXPECT_EQ(defaults->objectForKey("blob"), std::nullopt) << row.label;
  }
}

// A store past the size limit would read as empty and refuse every later write: a write that
// would make one is refused, and one that makes a store of exactly the limit reads back.
TEST_F(UserDefaultsTest, AWriteNeverMakesAStoreLargerThanItsReadersTake) {
  const Dictionary before = {{"widget_leave", Value::integer(12)}};
  // What the store holds beside the blob's bytes; the same for every blob of this order of size.
  const std::size_t probe = UserDefaults::maxStoreSize / 2;
  Dictionary probed = before;
  probed.emplace("blob", Value::data(Value::Data(probe, 7)));
  // Subtracting the probe leaves the bytes around the blob. If that were 90, a blob of
  // maxStoreSize - 90 bytes would make a store of exactly the limit.
  const std::size_t framing = writeBinaryPropertyList(probed).size() - probe;
  const struct {
    const char* label;
    std::size_t storeSize;
    bool written;
  } cases[] = {
      {"exactly the limit", UserDefaults::maxStoreSize, true},
      {"a byte past it", UserDefaults::maxStoreSize + 1, false},
  };
  for (const auto& row : cases) {
    fs::remove_all(container());
    const std::string original = writeBinaryPropertyList(before);
    writeStore(original);
    auto defaults = UserDefaults::open(kSuite);
    ASSERT_TRUE(defaults);
    const Value blob = Value::data(Value::Data(row.storeSize - framing, 7));
    if (row.written) {
      EXPECT_NO_THROW(defaults->set("blob", blob)) << row.label;
      // Confirms the framing sum; were it off, the two rows would no longer sit on either side of
      // the limit.
      EXPECT_EQ(fs::file_size(store()), row.storeSize) << row.label;
      EXPECT_EQ(UserDefaults::open(kSuite)->objectForKey("blob"), blob) << row.label;
    } else {
      // Refusing on size is a logic error, a different family from the system_error of a failed
      // write and the runtime_error of an unreadable store.
      EXPECT_THROW(defaults->set("blob", blob), std::invalid_argument) << row.label;
      EXPECT_EQ(contents(store()), original) << row.label;
      EXPECT_EQ(namesIn(preferences()), std::vector<std::string>{kSuite + ".plist"}) << row.label;
    }
    // Either way the store takes the next write.
    EXPECT_NO_THROW(defaults->set("widget_leave", Value::integer(13))) << row.label;
    EXPECT_EQ(UserDefaults::open(kSuite)->objectForKey("widget_leave"), Value::integer(13))
        << row.label;
  }
}

TEST_F(UserDefaultsTest, AWriteNeverReplacesAStoreItCannotRead) {
  // The header is right but what follows is not, so checking the first eight bytes alone would let
  // it through.
  const std::string corrupt = "bplist00" + std::string(100, '\xFF');
  // { "k": reference 2 } with only two objects: the frame reads, the value does not.
  std::string badValue = std::string("bplist00") + "\xD1\x01\x02" + "\x51k" + "\x08\x0B" +
                         std::string(6, '\0') + "\x01\x01";
  // The closing fields: two objects, object 0 at the top, and the offset table at byte 13, which
  // is 8 of header, 3 of dictionary and 2 of the string "k".
  for (const std::uint64_t field : {2, 0, 13}) {
    // Writes eight bytes with the highest first, so 13 becomes seven zero bytes and then 0x0D.
    for (int i = 7; i >= 0; --i) badValue.push_back(static_cast<char>(field >> (8 * i)));
  }
  const struct {
    const char* label;
    std::function<void()> make;
  } cases[] = {
      {"corrupt", [&] { writeStore(corrupt); }},
      {"malformed value", [&] { writeStore(badValue); }},
      {"symbolic link",
       [&] {
         writeFile(base_ / "elsewhere.plist", corrupt);
         fs::create_directories(preferences());
         fs::create_symlink(base_ / "elsewhere.plist", store());
       }},
      {"larger than the cap",
       [&] {
         writeStore(corrupt);
         fs::resize_file(store(), UserDefaults::maxStoreSize + 1);
       }},
  };
  for (const auto& row : cases) {
    fs::remove_all(container());
    fs::create_directories(container());
    row.make();
    // For the linked row this reads the target, so the later comparison also shows that nothing
    // was written through the link.
    const std::string before = contents(store());
    auto defaults = UserDefaults::open(kSuite);
    ASSERT_TRUE(defaults);
    // Only the list that opens holds an entry that does not read; the others read as empty.
    EXPECT_EQ(defaults->everyEntryReads(), std::string(row.label) != "malformed value")
        << row.label;
    EXPECT_THROW(defaults->set("widget_leave", Value::integer(1)), std::runtime_error) << row.label;
    // "k" exists only in the malformed-value store, yet every row must throw: an unreadable store
    // is refused before an absent key could be answered with false.
    EXPECT_THROW(defaults->removeObject("k"), std::runtime_error) << row.label;
    EXPECT_EQ(contents(store()), before) << row.label;
    EXPECT_EQ(namesIn(preferences()), std::vector<std::string>{kSuite + ".plist"}) << row.label;
  }
}

TEST_F(UserDefaultsTest, WritesNeedTheContainerToStillExist) {
  fs::create_directories(container());
  auto defaults = UserDefaults::open(kSuite);
  fs::remove_all(container());
  // A first write makes the folders inside the container but not the container itself, so a
  // removed one is not brought back.
  EXPECT_THROW(defaults->set("widget_leave", Value::integer(1)), std::system_error);
  EXPECT_FALSE(fs::exists(container()));
}

TEST_F(UserDefaultsTest, ReadersDuringRewritesSeeTheOldStoreOrTheNewOne) {
  fs::create_directories(container());
  // The key exists before any reader starts, so failing to find it later can only mean a reader
  // met an incomplete store.
  UserDefaults::open(kSuite)->set("widget_leave", Value::integer(0));
  constexpr int kWrites = 60;
  std::atomic<bool> writing = true;
  std::atomic<int> torn = 0;
  std::atomic<int> backwards = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      std::int64_t last = 0;
      while (writing) {
        const auto defaults = UserDefaults::open(kSuite);
        const auto leave = defaults ? defaults->objectForKey("widget_leave") : std::nullopt;
        const auto value = leave ? leave->wholeInt64() : std::nullopt;
        // A failed open, a missing key and a value that is not an integer all count as torn.
        if (!value) {
          ++torn;
          continue;
        }
        // The one writer only counts upwards, so a reader that sees 7 after 9 was handed an older
        // store again.
        if (*value < last) ++backwards;
        last = *value;
      }
    });
  }
  auto writer = UserDefaults::open(kSuite);
  // Large enough that a store written in place would be caught half-written.
  writer->set("padding", Value::data(Value::Data(256 * 1024, 1)));
  for (int i = 1; i <= kWrites; ++i) writer->set("widget_leave", Value::integer(i));
  // Cleared after the last write so the readers overlap all of them, and the counters are checked
  // only once the threads are joined.
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(namesIn(preferences()), std::vector<std::string>{kSuite + ".plist"});
}

TEST_F(UserDefaultsTest, OneOpenedStoreCanBeReadFromManyThreads) {
  // Enough keys that the first lookup makes the key index, which the threads race to.
  Dictionary entries;
  for (int i = 0; i < 500; ++i) entries.emplace("key_" + std::to_string(i), Value::integer(i));
  writeStore(writeBinaryPropertyList(entries));
  const auto shared = UserDefaults::open(kSuite);
  ASSERT_TRUE(shared);
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Copying happens inside the thread, so copies are made while other threads are already
      // looking keys up.
      const UserDefaults copy = *shared;
      // Starts 0 to 6 with a step of 7 cover all 500 keys between them. The eighth thread starts
      // at 7 and repeats the first one's keys, so two threads look up the same entries.
      for (int i = t; i < 500; i += 7) {
        if (copy.stringForKey("key_" + std::to_string(i)) != std::to_string(i)) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(UserDefaultsTest, TheContainersRootCanBeReadWhileItIsSet) {
  const fs::path a = base_ / "a", b = base_ / "b";
  // Set before the reader starts, so the fixture's own root is not a value it can see.
  UserDefaults::setContainersRoot(a);
  std::atomic<bool> running = true;
  std::atomic<int> other = 0;
  std::thread reader([&] {
    while (running) {
      const fs::path root = UserDefaults::containersRoot();
      // A path that is neither a nor b would mean the reader saw the root in the middle of being
      // replaced.
      if (root != a && root != b) ++other;
    }
  });
  for (int i = 0; i < 2000; ++i) UserDefaults::setContainersRoot(i % 2 ? a : b);
  running = false;
  reader.join();
  EXPECT_EQ(other, 0);
}

// Restores one environment variable when it goes out of scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv below may invalidate the pointer. It stays empty
    // when the variable was not set, which the destructor tells apart from set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Not copied, so the name must outlive the object; the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(UserDefaultsTest, TheDefaultRootFollowsTheDataHome) {
  const struct {
    const char* label;
    const char* dataHome;
    fs::path expected;
  } cases[] = {
      {"XDG_DATA_HOME set", "/data/home", "/data/home/toval-widgets/containers"},
      {"XDG_DATA_HOME relative, so ignored", "relative",
       "/home/user/.local/share/toval-widgets/containers"},
      {"XDG_DATA_HOME empty", "", "/home/user/.local/share/toval-widgets/containers"},
      {"XDG_DATA_HOME unset", nullptr, "/home/user/.local/share/toval-widgets/containers"},
  };
  // Drops the root that SetUp chose, since an explicit root would hide the environment.
  UserDefaults::setContainersRoot({});
  const ScopedEnvironment home("HOME", "/home/user");
  for (const auto& row : cases) {
    // Lives for one pass of the loop, so the earlier value is back before the next row sets its
    // own.
    const ScopedEnvironment dataHome("XDG_DATA_HOME", row.dataHome);
    EXPECT_EQ(UserDefaults::containersRoot(), row.expected) << row.label;
  }
  // An explicit root wins even while HOME is still overridden.
  UserDefaults::setContainersRoot("/set/by/host");
  EXPECT_EQ(UserDefaults::containersRoot(), "/set/by/host");
}

}  // namespace
}  // namespace foundation
