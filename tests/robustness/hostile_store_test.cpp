// Stores that the host app did not mean to write, or that someone else put in its place, read
// through the built executable the way users run it: each gets the documented fall-back or a
// clear error, ends within its CPU allowance, and writes nothing.

#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "home/data/load_entry.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "tests/robustness/hostile_world.hpp"
#include "tests/support/binary_property_list.hpp"

namespace robustness {
namespace {

using foundation::PropertyListValue;
using nlohmann::json;
using Value = PropertyListValue;
using toval_test::binary_plist::ascii;
using toval_test::binary_plist::head;
using toval_test::binary_plist::references;
using toval_test::binary_plist::writeBinaryList;

constexpr std::string_view kEllipsis = "…";
const std::string kAtWork = "أنت على رأس العمل";
const std::string kAtWorkShort = "حضور";

Value::Dictionary atWork(const std::string& time) {
  return {{"widget_leave", Value::integer(3)},
          {"widget_att_state", Value::string("in")},
          {"widget_att_time", Value::string(time)}};
}

void collectTexts(const json& node, std::vector<json>& texts) {
  if (node.contains("text")) texts.push_back(node);
  if (node.contains("children"))
    for (const json& child : node["children"]) collectTexts(child, texts);
}

// The attendance line of an inspected widget: the one text that reports being at work.
json attendanceLine(const json& inspection) {
  std::vector<json> texts;
  collectTexts(inspection["tree"], texts);
  std::vector<json> lines;
  for (const json& text : texts) {
    const std::string shown = text["text"];
    if (shown.starts_with(kAtWork) || shown.starts_with(kAtWorkShort)) lines.push_back(text);
  }
  EXPECT_EQ(lines.size(), 1u) << inspection["tree"].dump().substr(0, 2000);
  return lines.empty() ? json() : lines.front();
}

class HostileStoreTest : public HostileWorldTest {};

TEST_F(HostileStoreTest, AMegabyteTimeTextIsKeptAsDataAndShownOnlyAsFarAsTheWidgetShows) {
  std::string time;
  while (time.size() < (1u << 20)) time += "٠٨:٠٢ ";
  writeStore(atWork(time));

  const Outcome timeline = run({"timeline"});
  ASSERT_EQ(timeline.status, 0) << timeline.err;
  EXPECT_TRUE(parsedJson(timeline.out)["entries"][0]["attTime"] == time);

  // The small widget truncates the line to one line.
  const Outcome small = run({"inspect", "widget", "--family", "small"});
  ASSERT_EQ(small.status, 0) << small.err;
  const json smallLine = attendanceLine(parsedJson(small.out));
  ASSERT_TRUE(smallLine.is_object());
  const std::string smallText = smallLine["text"];
  EXPECT_TRUE(smallText.ends_with(kEllipsis)) << smallText;
  EXPECT_LT(smallLine["frame"]["height"].get<double>(),
            2 * smallLine["font"]["size"].get<double>());

  // The medium one wraps it, and the widget's edge cuts it: the line holds only the start of the
  // text, and still runs past the bottom.
  const Outcome medium = run({"inspect", "widget", "--family", "medium"});
  ASSERT_EQ(medium.status, 0) << medium.err;
  const json inspection = parsedJson(medium.out);
  const json mediumLine = attendanceLine(inspection);
  ASSERT_TRUE(mediumLine.is_object());
  const std::string mediumText = mediumLine["text"];
  EXPECT_LT(mediumText.size(), 8192u);
  EXPECT_TRUE((kAtWork + " · " + time).starts_with(mediumText));
  EXPECT_GT(mediumLine["frame"]["y"].get<double>() + mediumLine["frame"]["height"].get<double>(),
            inspection["size"]["height"].get<double>());

  const fs::path png = scratch_ / "medium.png";
  const Outcome rendered = run({"render", "--family", "medium", "--out", png.string()});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_EQ(readFile(png).substr(1, 3), "PNG");
}

// Texts that are markup in XML or reorder in bidi are drawn as the characters they are: the SVG
// parses, holds no element the text spelled, and its text layer holds the line the inspector shows.
TEST_F(HostileStoreTest, BidiControlsAndXmlSpecialsStayTextInTheSvg) {
  struct Case {
    const char* label;
    std::string time;
  };
  const std::vector<Case> cases = {
      {"markup", "<b>&amp;</b>"},
      {"quotes and an empty element", "\"8\" & <x/>"},
      {"right-to-left override", "\u202E08:02\u202C"},
      {"isolates and a mark around specials", "\u2067<&>\u2069\u200F"},
      {"a character reference spelled out", "&#x3C;&lt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeStore(atWork(c.time));
    const Outcome inspected = run({"inspect", "widget", "--family", "medium"});
    ASSERT_EQ(inspected.status, 0) << inspected.err;
    const std::string shown = attendanceLine(parsedJson(inspected.out))["text"];
    EXPECT_NE(shown.find(c.time), std::string::npos) << shown;

    const fs::path svg = scratch_ / "medium.svg";
    const Outcome rendered = run({"render", "--family", "medium", "--out", svg.string()});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(svg.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at byte " << parsed.offset;
    EXPECT_FALSE(document.select_node("//b | //x")) << "the text became markup";

    std::vector<std::string> layer;
    for (const pugi::xpath_node& text : document.select_nodes("//*[local-name()='text']")) {
      std::string joined;
      for (const pugi::xml_node span : text.node().children()) joined += span.child_value();
      layer.push_back(joined);
    }
    // The shown text may leave out what XML cannot hold; none of these cases has such characters.
    EXPECT_NE(std::find(layer.begin(), layer.end(), shown), layer.end()) << shown;
  }
}

TEST_F(HostileStoreTest, AStoreOfManyMegabytesAndThousandsOfKeysAnswersUpToTheSizeLimit) {
  Value::Dictionary entries = atWork("08:02");
  for (int i = 0; i < 20000; ++i) {
    // Keys on both sides of the widget's, so no lookup finds them first by luck; values differ,
    // as the writer keeps equal strings once.
    const std::string number = std::to_string(i);
    entries.emplace((i % 2 ? "app_" : "zz_") + number,
                    Value::string(number + std::string(400, 'v')));
  }
  writeStore(entries);
  ASSERT_GT(fs::file_size(storePath()), 8u << 20);

  foundation::UserDefaults::setContainersRoot(containers());
  const toval::TovalEntry entry = toval::loadEntry();
  foundation::UserDefaults::setContainersRoot({});
  EXPECT_EQ(entry.leaveRemaining, 3);
  EXPECT_EQ(entry.attState, "in");
  EXPECT_EQ(entry.attTime, "08:02");
  EXPECT_FALSE(entry.signedOut);

  const Outcome timeline = run({"timeline"});
  ASSERT_EQ(timeline.status, 0) << timeline.err;
  EXPECT_EQ(parsedJson(timeline.out)["entries"][0]["attTime"], "08:02");

  // Past the size limit the store reads as empty, however valid it is.
  Value::Dictionary oversized = atWork("08:02");
  oversized.emplace("blob", Value::data(Value::Data(foundation::UserDefaults::maxStoreSize, 7)));
  writeStore(oversized);
  const Outcome limited = run({"timeline"});
  ASSERT_EQ(limited.status, 0) << limited.err;
  const json emptied = parsedJson(limited.out)["entries"][0];
  EXPECT_EQ(emptied["leaveRemaining"], nullptr);
  EXPECT_EQ(emptied["signedOut"], true);
}

// A symbolic link, a folder or a pipe where the store file belongs: the store reads as empty, and
// a write is refused without touching what is there or what a link points to.
TEST_F(HostileStoreTest, SomethingElseInPlaceOfTheStoreReadsAsEmptyAndIsNotWritten) {
  struct Case {
    const char* label;
    void (*make)(const fs::path& store, const fs::path& outside);
  };
  const std::vector<Case> cases = {
      {"a link to a valid store",
       [](const fs::path& store, const fs::path& outside) {
         writeFile(outside / "real.plist", foundation::writeBinaryPropertyList(atWork("08:02")));
         fs::create_symlink(outside / "real.plist", store);
       }},
      {"a folder", [](const fs::path& store, const fs::path&) { fs::create_directory(store); }},
      {"a link to a folder",
       [](const fs::path& store, const fs::path& outside) {
         fs::create_directories(outside / "folder");
         fs::create_directory_symlink(outside / "folder", store);
       }},
      {"a dangling link",
       [](const fs::path& store, const fs::path& outside) {
         fs::create_symlink(outside / "missing.plist", store);
       }},
      {"a named pipe",
       [](const fs::path& store, const fs::path&) { ASSERT_EQ(::mkfifo(store.c_str(), 0644), 0); }},
  };
  const json emptyStoreEntry = {
      {"leaveRemaining", nullptr}, {"attState", "none"}, {"attTime", nullptr}, {"signedOut", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(containers());
    fs::remove_all(scratch_ / "outside");
    fs::create_directories(storePath().parent_path());
    fs::create_directories(scratch_ / "outside");
    c.make(storePath(), scratch_ / "outside");
    const auto before = snapshotOf(scratch_);

    const Outcome timeline = run({"timeline"});
    ASSERT_EQ(timeline.status, 0) << timeline.err;
    json entry = parsedJson(timeline.out)["entries"][0];
    entry.erase("date");
    EXPECT_EQ(entry, emptyStoreEntry);

    const Outcome read = run({"defaults", "read", kSuite});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(parsedJson(read.out), json::object());

    const Outcome doctor = run({"doctor", "--json"});
    ASSERT_EQ(doctor.status, 0) << doctor.err;
    EXPECT_EQ(parsedJson(doctor.out)["findings"][0]["code"], "store-not-a-file") << doctor.out;

    const Outcome write = run({"defaults", "write", kSuite, "widget_leave", "-int", "5"});
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("error"), std::string::npos) << write.err;
    EXPECT_EQ(snapshotOf(scratch_), before);
  }
}

// Bytes that are not UTF-8 where the store holds text: the data requests still print valid UTF-8
// JSON, and the malformed text is left out as the reader leaves out every malformed value.
TEST_F(HostileStoreTest, TextsThatAreNotUtf8LeaveTheJsonOutputValid) {
  const std::string placeholder = "PLACEHOLDER";  // written as ASCII, then overwritten in place
  const auto patched = [&](const std::string& key, const std::string& bytes) {
    Value::Dictionary entries = atWork("08:02");
    entries.insert_or_assign(key, Value::string(placeholder));
    std::string file = foundation::writeBinaryPropertyList(entries);
    // Same length, so every offset in the file still holds.
    EXPECT_EQ(bytes.size(), placeholder.size());
    file.replace(file.find(placeholder), placeholder.size(), bytes);
    return file;
  };
  const auto xml = [](const std::string& time) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>widget_leave</key><integer>3</integer>"
           "<key>widget_att_state</key><string>in</string>"
           "<key>widget_att_time</key><string>" +
           time + "</string></dict></plist>\n";
  };
  struct Case {
    const char* label;
    std::string file;
    json attState;
    json attTime;
  };
  const std::vector<Case> cases = {
      {"an ASCII string with high bytes",
       patched("widget_att_time",
               "\xFF\xFE"
               "08:02\xC3\x28\x80\x80"),
       "in", nullptr},
      {"a state of high bytes",
       patched("widget_att_state", "in\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80"), "none", "08:02"},
      {"XML with a lone continuation byte", xml("08:02\x80"), "in", nullptr},
      {"XML with an encoded surrogate",
       xml("\xED\xA0\x80"
           "08:02"),
       "in", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(storePath(), c.file);
    const auto before = snapshotOf(scratch_);

    for (const std::vector<std::string>& request : {std::vector<std::string>{"timeline"},
                                                    {"snapshot"},
                                                    {"defaults", "read", kSuite},
                                                    {"doctor", "--json"},
                                                    {"inspect", "widget", "--family", "medium"}}) {
      SCOPED_TRACE(request.front());
      const Outcome outcome = run(request);
      // The listing shows every entry, the unreadable one as null, and says it failed.
      const bool listing = request.front() == "defaults";
      ASSERT_EQ(outcome.status, listing ? 1 : 0) << outcome.err;
      EXPECT_TRUE(isValidUtf8(outcome.out));
      ASSERT_FALSE(parsedJsonOrDiscarded(outcome.out).is_discarded());
      if (listing) {
        const json listed = parsedJson(outcome.out);
        EXPECT_EQ(listed.size(), 3u) << outcome.out;
        EXPECT_EQ(listed["widget_leave"], 3);
        EXPECT_TRUE(listed["widget_att_state"].is_null() || listed["widget_att_time"].is_null());
      }
    }
    json entry = parsedJson(run({"timeline"}).out)["entries"][0];
    EXPECT_EQ(entry["attState"], c.attState);
    EXPECT_EQ(entry["attTime"], c.attTime);
    EXPECT_EQ(snapshotOf(scratch_), before);
  }
}

// Stored bytes in the doctor's findings are quoted, escaped and cut: a megabyte key or state, bidi
// overrides and terminal escapes cannot flood or rewrite the report.
TEST_F(HostileStoreTest, TheDoctorQuotesStoredBytesEscapedAndBounded) {
  Value::Dictionary entries = atWork("08:02");
  entries.insert_or_assign("widget_att_state",
                           Value::string("\u202E\x1B[2J" + std::string(1 << 20, 'i')));
  entries.emplace("widget_" + std::string(1 << 20, 'k'), Value::string(std::string(1 << 20, 'v')));
  entries.emplace("widget_leaves\u202E", Value::string("\x1B]0;owned\x07"));
  writeStore(entries);
  const auto before = snapshotOf(scratch_);
  for (const bool asJson : {false, true}) {
    SCOPED_TRACE(asJson ? "json" : "lines");
    const Outcome doctor = run(asJson ? std::vector<std::string>{"doctor", "--json"}
                                      : std::vector<std::string>{"doctor"});
    ASSERT_EQ(doctor.status, 0) << doctor.err;
    EXPECT_LT(doctor.out.size(), 8192u);
    EXPECT_TRUE(isValidUtf8(doctor.out));
    EXPECT_EQ(doctor.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(doctor.out.find("\u202E"), std::string::npos);
    EXPECT_NE(doctor.out.find("\\u202E"), std::string::npos);
    EXPECT_NE(doctor.out.find("state-unknown"), std::string::npos);
  }
  EXPECT_EQ(snapshotOf(scratch_), before);
}

// widget_att_state "in", and widget_leave an array of `count` <true/>.
std::string xmlOfBooleans(std::size_t count) {
  std::string file =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>widget_att_state</key><string>in</string><key>widget_leave</key><array>";
  file.reserve(file.size() + 7 * count + 64);
  for (std::size_t i = 0; i < count; ++i) file += "<true/>";
  return file + "</array></dict></plist>\n";
}

// Stores whose widget_leave repeats one large object: the widget's read must cost memory for what
// it looks at, not for the references. Each runs under an address-space limit (a fourth of what
// the smallest took before: 4.1 GB, 459 MB and 360 MB); AddressSanitizer reserves terabytes of
// address space, so under it only the answers are checked.
TEST_F(HostileStoreTest, StoresThatRepeatOneLargeObjectAreReadInTheMemoryOfTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v " + std::to_string(300 << 10);
#endif
  const std::string state = ascii("widget_att_state") + ascii("in");
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> write;
    bool listed;  // `defaults read` shows the other entries within the limit
    json attState = "in";
  };
  const std::vector<Case> cases = {
      {"64 references to one 63 MiB string, the string a hole in a sparse file",
       [&](const fs::path& path) {
         // {widget_leave: [64 x the string], widget_att_state: "in"}; the string comes last.
         constexpr std::uint64_t kLength = 63u << 20;
         writeBinaryList(path,
                         {std::string("\xD2\x01\x02\x04\x03", 5), ascii("widget_leave"),
                          ascii("widget_att_state"), ascii("in"),
                          head(0xA, 64) + references(5, 64, 1), head(0x5, kLength)},
                         1, kLength);
       },
       true},
      {"60 references to one array of 2 M booleans, 8 MiB",
       [&](const fs::path& path) {
         writeBinaryList(path,
                         {head(0xD, 2) + references(1, 1, 4) + references(5, 1, 4) +
                              references(2, 1, 4) + references(6, 1, 4),
                          ascii("widget_leave"), head(0xA, 60) + references(3, 60, 4),
                          head(0xA, 2u << 20) + references(4, 2u << 20, 4), std::string("\x09"),
                          ascii("widget_att_state"), ascii("in")},
                         4);
       },
       true},
      {"XML, 24 MiB of <true/> in one array: past a million tags, refused as too large",
       [&](const fs::path& path) { writeFile(path, xmlOfBooleans((24u << 20) / 7)); }, false,
       "none"},
      {"XML, a million tags in all: read",
       [&](const fs::path& path) { writeFile(path, xmlOfBooleans((1u << 20) - 16)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.write(storePath());

    const Outcome timeline = runAfter(limit, {"timeline"});
    ASSERT_EQ(timeline.status, 0) << timeline.err;
    const json entry = parsedJson(timeline.out)["entries"][0];
    EXPECT_EQ(entry["leaveRemaining"], nullptr);
    EXPECT_EQ(entry["attState"], c.attState);

    if (c.listed) {
      const Outcome listing = runAfter(limit, {"defaults", "read", kSuite});
      EXPECT_EQ(listing.status, 1) << listing.err;
      ASSERT_FALSE(parsedJsonOrDiscarded(listing.out).is_discarded()) << listing.err;
      EXPECT_EQ(parsedJson(listing.out),
                json({{"widget_att_state", "in"}, {"widget_leave", nullptr}}));
      EXPECT_NE(listing.err.find("widget_leave does not read"), std::string::npos) << listing.err;
    }
    fs::remove(storePath());
  }
}

// Stores whose many entries share one large object, each entry reading on its own: the listings
// (`defaults read`, the doctor's, the preview's) decode at most twice what a lookup may, so they
// end in memory and output in proportion to the file, and say what they left out. Before, the
// doctor kept every copy (200 of one 8 MiB text took 1.6 GB), and the listing printed one for each.
TEST_F(HostileStoreTest, StoresWhoseEntriesShareOneLargeObjectAreListedInTheMemoryOfTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limits = "ulimit -f " + std::to_string(64 << 10);
#else
  const std::string limits =
      "ulimit -f " + std::to_string(64 << 10) + "; ulimit -v " + std::to_string(300 << 10);
#endif
  constexpr std::size_t kText = std::size_t{8} << 20;
  const auto keyName = [](std::size_t i) {
    char name[16];
    std::snprintf(name, sizeof name, "key%06zu", i);
    return ascii(name);
  };
  // {key000000...: the text, widget_att_state: "in"}, the text last.
  const auto sharedValues = [&](std::size_t entries) {
    std::vector<std::string> objects = {head(0xD, entries + 1)};
    std::string& top = objects.front();
    for (std::size_t i = 0; i < entries + 1; ++i) top += references(1 + i, 1, 4);
    top += references(entries + 3, entries, 4) + references(entries + 2, 1, 4);
    for (std::size_t i = 0; i < entries; ++i) objects.push_back(keyName(i));
    objects.push_back(ascii("widget_att_state"));
    objects.push_back(ascii("in"));
    objects.push_back(head(0x5, kText) + std::string(kText, 'x'));
    return objects;
  };
  // {the text: 1 (under 100,000 references to it), widget_att_state: "in"}.
  const auto sharedKey = [&](std::size_t entries) {
    return std::vector<std::string>{
        head(0xD, entries + 1) + references(1, entries, 4) + references(2, 1, 4) +
            references(3, entries, 4) + references(4, 1, 4),
        head(0x5, kText) + std::string(kText, 'k'), ascii("widget_att_state"),
        std::string("\x10\x01"), ascii("in")};
  };
  struct Case {
    const char* label;
    std::vector<std::string> objects;
    std::size_t listedKeys;   // in `defaults read`
    std::string listingSays;  // on its error stream
    std::string doctorFinds;  // a finding's code
  };
  const std::vector<Case> cases = {
      {"200 keys whose values are one 8 MiB text", sharedValues(200), 201, "values not read",
       "values-unlisted"},
      {"100,000 keys whose values are one 8 MiB text", sharedValues(100000), 100001,
       "values not read", "values-unlisted"},
      {"100,000 keys that are one 8 MiB text", sharedKey(100000), 2, "keys that do not read",
       "keys-unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeBinaryList(storePath(), c.objects, 4);

    const Outcome timeline = runAfter(limits, {"timeline"});
    ASSERT_EQ(timeline.status, 0) << timeline.err;
    EXPECT_EQ(json::parse(timeline.out)["entries"][0]["attState"], "in");

    const Outcome listing = runAfter(limits, {"defaults", "read", kSuite});
    EXPECT_EQ(listing.status, 1) << listing.err.substr(0, 2000);
    ASSERT_TRUE(json::accept(listing.out)) << listing.err.substr(0, 2000);
    const json listed = json::parse(listing.out);
    EXPECT_EQ(listed.size(), c.listedKeys);
    EXPECT_EQ(listed["widget_att_state"], "in");
    EXPECT_NE(listing.err.find(c.listingSays), std::string::npos) << listing.err.substr(0, 2000);

    for (const bool asJson : {true, false}) {
      const Outcome doctor = runAfter(limits, asJson ? std::vector<std::string>{"doctor", "--json"}
                                                     : std::vector<std::string>{"doctor"});
      ASSERT_EQ(doctor.status, 0) << doctor.err;
      EXPECT_NE(doctor.out.find(c.doctorFinds), std::string::npos) << doctor.out;
      EXPECT_LT(doctor.out.size(), 8192u);
    }
    fs::remove(storePath());
  }
}

// The listing shows every entry it can; one with no JSON form (a date past the year 9999) is
// shown as null and named, and the request fails.
TEST_F(HostileStoreTest, TheListingMarksAnEntryItCannotShowAndShowsTheOthers) {
  Value::Dictionary entries = atWork("08:02");
  entries.emplace("a_far_date", Value::date(1e300));
  entries.emplace("zz_data", Value::data({1, 2, 3}));
  writeStore(entries);
  const Outcome listing = run({"defaults", "read", kSuite});
  EXPECT_EQ(listing.status, 1);
  ASSERT_FALSE(parsedJsonOrDiscarded(listing.out).is_discarded()) << listing.out;
  EXPECT_EQ(parsedJson(listing.out), json({{"a_far_date", nullptr},
                                           {"widget_att_state", "in"},
                                           {"widget_att_time", "08:02"},
                                           {"widget_leave", 3},
                                           {"zz_data", {{"data", "AQID"}}}}));
  EXPECT_NE(listing.err.find("a_far_date has no JSON form"), std::string::npos) << listing.err;

  // A key that is no text (high bytes in an ASCII string) cannot be shown; it is counted.
  entries.emplace("KEY_TO_BREAK", Value::integer(1));
  std::string file = foundation::writeBinaryPropertyList(entries);
  file.replace(file.find("KEY_TO_BREAK"), 12, "\xFF\xFE" + std::string(10, 'k'));
  writeFile(storePath(), file);
  const Outcome broken = run({"defaults", "read", kSuite});
  EXPECT_EQ(broken.status, 1);
  ASSERT_FALSE(parsedJsonOrDiscarded(broken.out).is_discarded()) << broken.out;
  EXPECT_EQ(parsedJson(broken.out).size(), 5u);
  EXPECT_NE(broken.err.find("1 entry has a key that does not read"), std::string::npos)
      << broken.err;

  const Outcome one = run({"defaults", "read", kSuite, "a_far_date"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out, "");
  EXPECT_NE(one.err.find("a_far_date has no JSON form"), std::string::npos) << one.err;
}

// XML that names no number, or holds a character XML does not allow, is never read as another
// value: 1e400 is no balance of 0, and &#0; does not end a key or a text early.
TEST_F(HostileStoreTest, XmlOutOfRangeNumbersAndNulCharactersReadAsNoValue) {
  const auto xml = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
  };
  struct Case {
    const char* label;
    std::string file;
    json leave;
    json state;
  };
  const std::string in = "<key>widget_att_state</key><string>in</string>";
  const std::vector<Case> cases = {
      {"a real past the largest double", xml(in + "<key>widget_leave</key><real>1e400</real>"),
       nullptr, "in"},
      {"a real below the smallest", xml(in + "<key>widget_leave</key><real>-1e400</real>"), nullptr,
       "in"},
      {"a real in range", xml(in + "<key>widget_leave</key><real>4e0</real>"), 4, "in"},
      {"&#0; cutting a key short", xml(in + "<key>widget_leave&#0;x</key><integer>5</integer>"),
       nullptr, "none"},
      {"&#x0; cutting a text short",
       xml("<key>widget_leave</key><integer>5</integer>"
           "<key>widget_att_state</key><string>in&#x0;valid</string>"),
       nullptr, "none"},
      {"a reference to another control character",
       xml(in + "<key>widget_leave</key><integer>5</integer><key>x</key><string>&#1;</string>"),
       nullptr, "none"},
      {"a NUL byte", xml(in + std::string("<key>widget_leave\0x</key><integer>5</integer>", 44)),
       nullptr, "none"},
      {"&#0; spelled inside CDATA is text",
       xml(in + "<key>widget_leave</key><integer>5</integer>"
                "<key>x</key><string><![CDATA[&#0;]]></string>"),
       5, "in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(storePath(), c.file);
    const Outcome timeline = run({"timeline"});
    ASSERT_EQ(timeline.status, 0) << timeline.err;
    const json entry = parsedJson(timeline.out)["entries"][0];
    EXPECT_EQ(entry["leaveRemaining"], c.leave);
    EXPECT_EQ(entry["attState"], c.state);
  }
}

}  // namespace
}  // namespace robustness
