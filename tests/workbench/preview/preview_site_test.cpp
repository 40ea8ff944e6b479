// The live preview's routes, answered in process for the extension's own bundle: what it refuses,
// what its controls change in the drawing, and what it writes.

#include "workbench/preview/preview_site.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/foundation/date.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "tests/support/binary_property_list.hpp"
#include "tests/support/parsed_json.hpp"
#include "tests/support/shell_text.hpp"
#include "workbench/cli/defaults_tool.hpp"

namespace {

namespace fs = std::filesystem;
using host::HttpRequest;
using host::HttpResponse;
using nlohmann::json;

// The site is told it answers at this authority, and `get` and `post` send the same text as Host.
// `post` also builds its Origin from it, so a test that alters either header, even just the port,
// is asking under a name the site did not give out.
constexpr const char* kAuthority = "127.0.0.1:8717";
// Goes both into the site's settings and into the X-Toval-Token header of `post`. The refused
// token in the first test has the same 32 characters' length, so a check of length alone would not
// pass that case.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// Four hours before the fixed now that `site` sets, 09:30Z, and on the same day in the Asia/Riyadh
// zone it also sets (08:30 there). `inspect` sends it with each request it makes.
constexpr const char* kCheckIn = "2026-12-18T05:30:00Z";

using toval_test::parsedJson;
using toval_test::readFile;

// Replaces the whole file, making its parent folders first. Binary mode keeps the bytes as given,
// which the hand-made property lists need, and the temporary stream closes at the end of the
// statement, so the file is complete when the site next reads it.
void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects the text of a laid-out tree depth first, a node's own text before that of its children.
// A node without "children" counts as having an empty list, which ends the recursion.
std::vector<std::string> texts(const json& node) {
  std::vector<std::string> found;
  if (node.contains("text")) found.push_back(node["text"]);
  for (const json& child : node.value("children", json::array())) {
    for (std::string& text : texts(child)) found.push_back(std::move(text));
  }
  return found;
}

// Gives each test its own copy of the at-work example as containers root, and a site that answers
// requests in process. `site` must be called before `inspect` or any use of `site_`, which is
// empty until then. Tests change the world through posted requests or by writing files under
// `root_`, and read the result back through further requests.
class PreviewSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate
    // processes out of each other's folders.
    scratch_ =
        fs::temp_directory_path() / ("toval-preview-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before `TearDown` may have left a folder of the same name, and old stores
    // in it would mix with the fresh copy.
    fs::remove_all(scratch_);
    // The root lies one level below the scratch folder, so a test can look for or place files
    // beside it, outside the root, and `TearDown` still removes them.
    root_ = scratch_ / "containers";
    fs::create_directories(root_);
    // Tests edit and delete stores, so they work on a copy and the example in the source tree
    // keeps its contents.
    fs::copy(fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work", root_,
             fs::copy_options::recursive);
  }
  void TearDown() override {
    // The containers root is set through a static call and so outlives the fixture. It is cleared
    // before the folder it may point to is removed.
    foundation::UserDefaults::setContainersRoot({});
    fs::remove_all(scratch_);
  }

  // Builds the site over the copied root, replacing any earlier one. A test may call it again to
  // change the state file, but a reference returned by the earlier call is then no longer valid.
  host::PreviewSite& site(std::optional<fs::path> stateFile = std::nullopt) {
    host::PreviewSettings settings;
    settings.world.containersRoot = root_;
    // With the clock and the time zone fixed, drawings do not depend on when or where the tests
    // run.
    settings.world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
    // No locale: the environment's, as without --locale.
    settings.world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
    // Scenarios are read from the source tree, not from `root_`. That is why an edit made through
    // /api/store shows in the default world and not in the at-work scenario, though both begin
    // with the same files.
    settings.scenarios = host::scenarioRoots(fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios");
    settings.stateFile = std::move(stateFile);
    settings.authority = kAuthority;
    settings.token = kToken;
    settings.runDefaults = host::runDefaults;
    site_.emplace(widgets_, std::move(settings));
    return *site_;
  }

  // Carries a Host and no token, since reading needs none.
  static HttpRequest get(std::string path, host::HttpFields query = {}) {
    return {.method = "GET",
            .path = std::move(path),
            .query = std::move(query),
            .headers = {{"Host", kAuthority}}};
  }

  // Carries every header that a change is checked for. A refusal test takes a request from here
  // and spoils one header, so that header alone explains the answer.
  static HttpRequest post(std::string path, const json& body) {
    return {.method = "POST",
            .path = std::move(path),
            .headers = {{"Host", kAuthority},
                        {"X-Toval-Token", kToken},
                        {"Content-Type", "application/json"},
                        {"Origin", std::string("http://") + kAuthority}},
            .body = body.dump()};
  }

  // The laid-out tree of one surface for the world the controls describe.
  json inspect(const std::string& surface, host::HttpFields controls = {}) {
    // Surface and check-in are added here, so callers pass only the other controls.
    controls.emplace_back("surface", surface);
    controls.emplace_back("checkIn", kCheckIn);
    const HttpResponse answer = site_->answer(get("/api/inspect", controls));
    // An ASSERT cannot be used in a function that returns a value. A failed request is recorded
    // here, and the caller gets a null json in place of a tree.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? parsedJson(answer.body) : json();
  }

  // Declared before `site_`, so the descriptions are built before any site and destroyed after it.
  const std::vector<widgetkit::WidgetDescription> widgets_ =
      toval::TovalWidgetsBundle{}.body().descriptions();
  std::optional<host::PreviewSite> site_;
  fs::path scratch_;
  fs::path root_;
};

TEST_F(PreviewSiteTest, AnswersOnlyItsOwnRoutesAtItsOwnNameAndChangesOnlyWithTheToken) {
  site();
  // Works on its own copy of the request and drops each header spelled exactly as given before
  // adding the new value. An empty value leaves the header out altogether, which is how "no Host"
  // is made.
  const auto with = [](HttpRequest request, const std::string& header, const std::string& value) {
    std::erase_if(request.headers, [&](const auto& field) { return field.first == header; });
    if (!value.empty()) request.headers.emplace_back(header, value);
    return request;
  };
  const json change = {{"suite", "group.toval"}, {"key", "k"}, {"type", "int"}, {"value", "1"}};
  struct Case {
    const char* label;
    HttpRequest request;
    int status;
  };
  // The statuses tell the reasons apart: 403 for a wrong name, token or origin, 404 for an unknown
  // path, 405 for a method the route does not take, 415 for a body of the wrong type. A GET of
  // /api/store with change-like parameters is answered 200, as a plain read.
  const std::vector<Case> cases = {
      {"the page", get("/"), 200},
      {"a rebound name", with(get("/"), "Host", "attacker.example:8717"), 403},
      {"another port", with(get("/"), "Host", "127.0.0.1:80"), 403},
      {"a name it did not print", with(get("/"), "Host", "localhost:8717"), 403},
      {"no Host", with(get("/"), "Host", ""), 403},
      {"a second Host after its own",
       [] {
         // The right Host is still there and comes first, and the added one is in lower case.
         // Expecting 400 means header names are compared without regard to case, and a repeated
         // Host is refused rather than settled by taking the first.
         HttpRequest request = get("/");
         request.headers.emplace_back("host", "attacker.example:8717");
         return request;
       }(),
       400},
      {"a file of the machine", get("/etc/passwd"), 404},
      {"a path out of the site", get("/../../etc/passwd"), 404},
      {"a change without the token", with(post("/api/store", change), "X-Toval-Token", ""), 403},
      {"a change with another token",
       with(post("/api/store", change), "X-Toval-Token", std::string(32, '0')), 403},
      {"a change from another origin",
       with(post("/api/store", change), "Origin", "http://attacker.example"), 403},
      {"a change that is a form post",
       with(post("/api/store", change), "Content-Type", "application/x-www-form-urlencoded"), 415},
      {"a change by GET", get("/api/store", {{"key", "k"}, {"type", "delete"}}), 200},
      {"drawing by POST", post("/api/render", {}), 405},
      {"a change by PUT",
       [&] {
         // Token, origin and content type are all in order, so only the method can account for the
         // 405.
         HttpRequest request = post("/api/store", change);
         request.method = "PUT";
         return request;
       }(),
       405},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(site_->answer(c.request).status, c.status) << c.label;
  }
  // The refusals wrote nothing; GET /api/store only read.
  foundation::UserDefaults::setContainersRoot(root_);
  // Read straight from the store rather than through the site, so the check does not rest on the
  // site's own account of what it wrote. Key "k" is the one that the refused changes name.
  EXPECT_FALSE(foundation::UserDefaults::open("group.toval")->objectForKey("k").has_value());

  const HttpResponse page = site_->answer(get("/"));
  // The page's script needs the token to make changes, as `post` does here.
  EXPECT_NE(page.body.find(kToken), std::string::npos) << "the page carries its token";
  EXPECT_NE(page.body.find("/preview.js"), std::string::npos);
}

TEST_F(PreviewSiteTest, ControlsOutsideTheirValuesAreRefusedWithTheirName) {
  site();
  // Each query has one bad control and is otherwise valid, so the name in the answer is certain.
  // That is why the elapsed cases also send a good check-in. "nan" has a case of its own because
  // it compares false with both ends of a range and can slip through a check written as two
  // comparisons.
  const std::vector<std::pair<host::HttpFields, std::string>> cases = {
      {{{"surface", "large"}}, "surface"},
      {{{"surface", "small"}, {"device", "iphone-99"}}, "device"},
      {{{"surface", "small"}, {"os", "seventeen"}}, "os"},
      {{{"surface", "small"}, {"scheme", "sepia"}}, "scheme"},
      {{{"surface", "small"}, {"textSize", "huge"}}, "textSize"},
      {{{"surface", "small"}, {"locale", "not a locale!"}}, "locale"},
      {{{"surface", "small"}, {"timeZone", "Mars/Olympus"}}, "timeZone"},
      {{{"surface", "small"}, {"scenario", "../../containers"}}, "scenario"},
      {{{"surface", "minimal"}, {"checkIn", "yesterday"}}, "checkIn"},
      {{{"surface", "minimal"}, {"checkIn", kCheckIn}, {"elapsed", "-1"}}, "elapsed"},
      {{{"surface", "minimal"}, {"checkIn", kCheckIn}, {"elapsed", "1e9"}}, "elapsed"},
      {{{"surface", "minimal"}, {"checkIn", kCheckIn}, {"elapsed", "nan"}}, "elapsed"},
  };
  for (const auto& [query, control] : cases) {
    const HttpResponse answer = site_->answer(get("/api/render", query));
    EXPECT_EQ(answer.status, 400) << control;
    // `rfind` with position 0 can match only at the start, so this asks that the message begin
    // with the control's name and a colon, such as "elapsed:".
    EXPECT_EQ(answer.body.rfind(control + ":", 0), 0u) << answer.body;
  }
}

TEST_F(PreviewSiteTest, EachControlReachesTheDrawing) {
  site();
  // Device: the surface's size in points; no Dynamic Island on the mini.
  EXPECT_EQ(inspect("small", {{"device", "iphone-15-pro-max"}})["size"],
            json({{"width", 170}, {"height", 170}}));
  // Sent directly because `inspect` expects 200. Surface and device are each valid, so the answer
  // is 422 for a pair that cannot be drawn, not the 400 of a bad value.
  const HttpResponse island = site_->answer(
      get("/api/render",
          {{"surface", "compact-leading"}, {"device", "iphone-13-mini"}, {"checkIn", kCheckIn}}));
  EXPECT_EQ(island.status, 422);
  EXPECT_NE(island.body.find("Dynamic Island"), std::string::npos) << island.body;

  // The clock: the timer counts from the check-in.
  EXPECT_NE(inspect("lock-screen", {{"elapsed", "0"}})["tree"].dump().find("\"0:00\""),
            std::string::npos);
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The quotes are part of the search, so the
  // timer must be a whole text of the tree and "11:02:05" would not match.
  EXPECT_NE(inspect("lock-screen", {{"elapsed", "3725"}})["tree"].dump().find("\"1:02:05\""),
            std::string::npos);

  // Scheme and scenario: the same text in other colours, other stores' values.
  const auto leaveColor = [&](host::HttpFields controls) {
    const json tree = inspect("medium", std::move(controls))["tree"];
    std::string found;
    // A lambda cannot name itself, so it is handed itself as an argument to recurse.
    const auto visit = [&](const auto& self, const json& node) -> void {
      if (node.value("text", "") == "18" || node.value("text", "") == "3") found = node["color"];
      for (const json& child : node.value("children", json::array())) self(self, child);
    };
    visit(visit, tree);
    return found;
  };
  EXPECT_NE(leaveColor({{"scheme", "light"}}), leaveColor({{"scheme", "dark"}}));
  const std::vector<std::string> signedOut =
      texts(inspect("medium", {{"scenario", "signed-out"}})["tree"]);
  // No scenario is named here, so this is drawn from the copied containers root.
  const std::vector<std::string> atWork = texts(inspect("medium")["tree"]);
  EXPECT_NE(signedOut, atWork);

  // A request that names no locale draws in the preview's own, not in the last one asked for.
  const std::string own = inspect("lock-screen")["tree"].dump();
  const std::string arabic = inspect("lock-screen", {{"locale", "ar"}})["tree"].dump();
  const std::string english = inspect("lock-screen", {{"locale", "en_US"}})["tree"].dump();
  EXPECT_NE(arabic, english);
  EXPECT_EQ(inspect("lock-screen")["tree"].dump(), own);
  // The preview's own locale comes from the environment and may draw just as one of the two does.
  // Arabic and English are known to differ by now, so this picks the one that differs from the
  // preview's own: en_US if that drew as Arabic, otherwise ar. The last check then follows a
  // request that really drew something else.
  inspect("lock-screen", {{"locale", own == arabic ? "en_US" : "ar"}});
  EXPECT_EQ(inspect("lock-screen")["tree"].dump(), own);
}

TEST_F(PreviewSiteTest, StoreEditsGoThroughTheDefaultsWriterIntoTheContainersRootOnly) {
  site();
  ASSERT_EQ(
      site_
          ->answer(post(
              "/api/store",
              {{"suite", "group.toval"}, {"key", "widget_leave"}, {"type", "int"}, {"value", "7"}}))
          .status,
      200);
  // The new value is looked for in a drawing, which shows that the write reached the store the
  // widgets read.
  const std::vector<std::string> shown = texts(inspect("small")["tree"]);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "7"), shown.end());

  struct Case {
    json change;
    int status;
  };
  // A change that is badly formed gets 400: a suite that is a path, a value that does not fit its
  // type, an unknown type, no value, or a body that is not an object. Deleting an absent key is
  // well formed but cannot be carried out, so it gets 422.
  const std::vector<Case> refused = {
      {{{"suite", "../escaped"}, {"key", "k"}, {"type", "string"}, {"value", "x"}}, 400},
      {{{"suite", "/tmp"}, {"key", "k"}, {"type", "string"}, {"value", "x"}}, 400},
      {{{"suite", "group.toval"}, {"key", "widget_leave"}, {"type", "int"}, {"value", "7.5"}}, 400},
      {{{"suite", "group.toval"}, {"key", "k"}, {"type", "exec"}, {"value", "x"}}, 400},
      {{{"suite", "group.toval"}, {"key", "k"}, {"type", "string"}}, 400},
      {{{"suite", "group.toval"}, {"key", "absent"}, {"type", "delete"}}, 422},
      {json::array({1, 2}), 400},
  };
  // The raw bytes are kept, so even a rewrite of the file that left its values equal but its bytes
  // different would be noticed.
  const std::string before = readFile(root_ / "group.toval/Library/Preferences/group.toval.plist");
  for (const Case& c : refused) {
    const HttpResponse answer = site_->answer(post("/api/store", c.change));
    EXPECT_EQ(answer.status, c.status) << c.change.dump() << " " << answer.body;
    EXPECT_FALSE(parsedJson(answer.body).value("error", "").empty()) << answer.body;
  }
  EXPECT_EQ(readFile(root_ / "group.toval/Library/Preferences/group.toval.plist"), before);
  // Joined to the containers root, the suite "../escaped" would land here, beside the root.
  EXPECT_FALSE(fs::exists(scratch_ / "escaped"));

  ASSERT_EQ(
      site_
          ->answer(post("/api/store",
                        {{"suite", "group.toval"}, {"key", "widget_leave"}, {"type", "delete"}}))
          .status,
      200);
  const json store = parsedJson(site_->answer(get("/api/store")).body);
  for (const json& value : store["suites"][0]["values"]) EXPECT_NE(value["key"], "widget_leave");

  // A scenario's store is shown, never written.
  EXPECT_FALSE(parsedJson(site_->answer(get("/api/store", {{"scenario", "at-work"}})).body)
                   .value("editable", true));
}

TEST_F(PreviewSiteTest, AHostileStoreIsDescribedAndStillDrawn) {
  site();
  const fs::path store = root_ / "group.toval/Library/Preferences/group.toval.plist";
  // { "k": reference 2 } with only two objects: the frame reads, the value does not.
  std::string badValue = std::string("bplist00") + "\xD1\x01\x02" + "\x51k" + "\x08\x0B" +
                         std::string(6, '\0') + "\x01\x01";
  // These are the last three numbers of the list's trailer, eight bytes each with the highest
  // first: 2 objects, top object 0, and the offset table at byte 13, after 8 bytes of header, 3 of
  // dictionary and 2 of key.
  for (const std::uint64_t field : {2, 0, 13}) {
    for (int i = 7; i >= 0; --i) badValue.push_back(static_cast<char>(field >> (8 * i)));
  }
  struct Case {
    const char* label;
    std::function<void()> make;
    std::string problem;
  };
  // Each case keeps its damage in a function, so it is done only when the loop reaches it and not
  // while the table is built.
  const std::vector<Case> cases = {
      {"missing", [&] { fs::remove(store); }, "no store file"},
      {"an empty file", [&] { writeFile(store, ""); }, "an empty file"},
      {"not a property list", [&] { writeFile(store, "<html>not a store</html>"); },
       "not a property list"},
      {"a truncated binary list", [&] { writeFile(store, "bplist00\xd1\x01\x02"); },
       "not a property list"},
      {"an entry that does not read", [&] { writeFile(store, badValue); },
       "some entries of the store are malformed"},
      {"a folder in its place",
       [&] {
         fs::remove(store);
         fs::create_directories(store);
       },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    // `remove_all` also clears a folder, and does not fail if nothing is there, so each case
    // starts with no store whatever the one before left behind.
    fs::remove_all(store);
    c.make();
    const json answer = parsedJson(site_->answer(get("/api/store")).body);
    // One suite is expected even when its file is missing. The check must stop the test, because
    // the next line indexes the array and a const json does not check that the element exists.
    ASSERT_EQ(answer["suites"].size(), 1u) << c.label;
    EXPECT_NE(answer["suites"][0].value("problem", "").find(c.problem), std::string::npos)
        << c.label << ": " << answer.dump();
    // Whatever is wrong with the store, the widget is still drawn.
    EXPECT_EQ(site_->answer(get("/api/render", {{"surface", "medium"}})).status, 200) << c.label;
  }
}

// Entries that share one large object are listed as far as one reading of the store decodes; the
// rest are named, counted as the doctor counts them, and not called malformed.
TEST_F(PreviewSiteTest, AStoreListedPartlyNamesTheKeysItDidNotRead) {
  using namespace toval_test::binary_plist;
  site();
  // {key00 ... key15: one 1 MiB text, widget_att_state: "in"}: 16 MiB to list in full.
  constexpr std::size_t kEntries = 16, kText = std::size_t{1} << 20;
  // Object 0 is a dictionary of 17 entries: objects 1 to 16 are the keys key00 to key15, 17 is
  // widget_att_state, 18 its value "in" and 19 the large text. The references below rely on the
  // order in which the objects are pushed.
  std::vector<std::string> objects = {head(0xD, kEntries + 1)};
  for (std::size_t i = 0; i < kEntries + 1; ++i) objects[0] += references(1 + i, 1, 4);
  // The values follow in the order of the keys: sixteen references to object 19, then one to
  // object 18. The large text is thus stored once and the file stays near 1 MiB, though listing
  // every entry would decode it sixteen times.
  objects[0] += references(kEntries + 3, kEntries, 4) + references(kEntries + 2, 1, 4);
  for (std::size_t i = 0; i < kEntries; ++i)
    objects.push_back(ascii((i < 10 ? "key0" : "key") + std::to_string(i)));
  objects.push_back(ascii("widget_att_state"));
  objects.push_back(ascii("in"));
  objects.push_back(head(0x5, kText) + std::string(kText, 'x'));
  // The 4 is the width in bytes of a reference and has to agree with the one given to `references`
  // above.
  writeBinaryList(root_ / "group.toval/Library/Preferences/group.toval.plist", objects, 4);

  const json suite = parsedJson(site_->answer(get("/api/store")).body)["suites"][0];
  // How many entries fit in one reading is not fixed by this test. It asks only that some were
  // left out, and that every later count agrees with this one.
  const std::size_t unlisted = suite["unlisted"];
  ASSERT_GT(unlisted, 0u) << suite.dump().substr(0, 2000);
  const std::string problem = suite["problem"];
  EXPECT_NE(problem.find("listed partly: " + std::to_string(unlisted) +
                         " values of the store were not read"),
            std::string::npos)
      << problem;
  EXPECT_EQ(problem.find("malformed"), std::string::npos) << problem;
  EXPECT_EQ(suite["unlistedKeys"].size(), unlisted);
  // Read and unread together make up all 17 entries, so none is dropped without being counted.
  EXPECT_EQ(suite["keys"].get<std::size_t>() + unlisted, kEntries + 1);
  std::set<std::string> named;
  for (const json& key : suite["unlistedKeys"]) named.insert(key.get<std::string>());
  // No key may be both listed with a value and named as unread.
  for (const json& value : suite["values"]) EXPECT_FALSE(named.contains(value["key"])) << value;

  const json doctor = parsedJson(site_->answer(get("/api/doctor")).body);
  const auto said = std::find_if(doctor["findings"].begin(), doctor["findings"].end(),
                                 [](const json& f) { return f["code"] == "values-unlisted"; });
  // Has to stop the test on failure, since the iterator is dereferenced next.
  ASSERT_NE(said, doctor["findings"].end()) << doctor;
  EXPECT_TRUE((*said)["message"].get<std::string>().starts_with(std::to_string(unlisted) +
                                                                " values of the store"))
      << *said;
}

TEST_F(PreviewSiteTest, TheStateFileIsFollowedAndWrittenOnlyInsideTheContainersRoot) {
  const fs::path inside = root_ / "activity.json";
  writeFile(inside, readFile(fs::path(TOVAL_SOURCE_DIR) / "examples/states/at-work.json"));
  // The state file lies under the containers root, which is what makes it editable here.
  site(inside);
  const json state = parsedJson(site_->answer(get("/api/state")).body);
  EXPECT_EQ(state["checkIn"], "2026-12-18T05:30:00.000Z");
  EXPECT_TRUE(state["problem"].is_null());
  EXPECT_TRUE(state["editable"]);

  // The new check-in is read back through a separate GET, so the answer comes from a later request
  // and not from the reply to the change.
  ASSERT_EQ(site_->answer(post("/api/state", {{"checkIn", "2026-12-18T06:00:00Z"}})).status, 200);
  EXPECT_EQ(parsedJson(site_->answer(get("/api/state")).body)["checkIn"],
            "2026-12-18T06:00:00.000Z");
  EXPECT_EQ(site_->answer(post("/api/state", {{"checkIn", "soon"}})).status, 400);

  // Records the activity cannot draw: described, and the drawing refused with the same words.
  const std::vector<std::pair<std::string, std::string>> hostile = {
      {"{\"checkInDate\": \"08:00\"}", "does not decode"},
      {"not json", "does not decode"},
      {std::string(2 << 20, ' '), "larger than a state record"},
  };
  for (const auto& [record, problem] : hostile) {
    writeFile(inside, record);
    const json described = parsedJson(site_->answer(get("/api/state")).body);
    EXPECT_NE(described.value("problem", "").find(problem), std::string::npos) << described;
    // The request brings a valid check-in of its own, and the drawing is refused all the same: the
    // control does not hide a bad record.
    const HttpResponse drawn =
        site_->answer(get("/api/render", {{"surface", "lock-screen"}, {"checkIn", kCheckIn}}));
    EXPECT_EQ(drawn.status, 422);
    EXPECT_NE(drawn.body.find(problem), std::string::npos) << drawn.body;
  }

  // Outside the containers root the state file is only read.
  const fs::path outside = scratch_ / "elsewhere/activity.json";
  // Kept in a variable so that the file can be compared with it after each refused change.
  const std::string record = "{\"checkInDate\": 819264600}";
  writeFile(outside, record);
  site(outside);
  EXPECT_FALSE(parsedJson(site_->answer(get("/api/state")).body)["editable"]);
  // The same request was accepted for the file inside the root, so the 403 comes from where the
  // file lies.
  EXPECT_EQ(site_->answer(post("/api/state", {{"checkIn", "2026-12-18T06:00:00Z"}})).status, 403);
  EXPECT_EQ(readFile(outside), record);
  // So it is when a link inside the root leads there.
  fs::create_symlink(outside, root_ / "linked.json");
  // The link's own path is inside the root, but where it leads decides. Judging by the path alone
  // would let the write through to the outside file.
  site(root_ / "linked.json");
  EXPECT_EQ(site_->answer(post("/api/state", {{"checkIn", "2026-12-18T06:00:00Z"}})).status, 403);
  EXPECT_EQ(readFile(outside), record);
}

}  // namespace

TEST_F(PreviewSiteTest, TheDoctorAndTheSweepAnswerForTheWorldAsked) {
  site();
  // The value is a number stored as text. The writer accepts it, and it is left to the doctor to
  // report.
  ASSERT_EQ(site_
                ->answer(post("/api/store", {{"suite", "group.toval"},
                                             {"key", "widget_leave"},
                                             {"type", "string"},
                                             {"value", "12"}}))
                .status,
            200);
  const json doctor = parsedJson(site_->answer(get("/api/doctor")).body);
  // True if at least one finding has exactly this subject; an empty list gives false.
  const auto about = [&](const json& findings, const std::string& subject) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const json& finding) { return finding["subject"] == subject; });
  };
  EXPECT_TRUE(about(doctor["findings"], "widget_leave")) << doctor;
  // A scenario is its own store.
  EXPECT_FALSE(about(
      parsedJson(site_->answer(get("/api/doctor", {{"scenario", "at-work"}})).body)["findings"],
      "widget_leave"));

  const json swept =
      parsedJson(site_->answer(get("/api/sweep", {{"checkIn", kCheckIn}})).body)["sweeps"];
  // Five sweeps on the default device, against one on the mini below. It stops the test on failure
  // because `swept[0]` is read next.
  ASSERT_EQ(swept.size(), 5u) << swept;
  std::vector<double> instants;
  // The instants looked for are one hour and twenty hours, in seconds. Whole numbers of this size
  // are exact as doubles, so comparing for equality is sound.
  for (const json& frame : swept[0]["frames"]) instants.push_back(frame["elapsed"]);
  EXPECT_NE(std::find(instants.begin(), instants.end(), 3600.0), instants.end()) << swept[0];
  EXPECT_NE(std::find(instants.begin(), instants.end(), 72000.0), instants.end()) << swept[0];
  // No island on the mini: the lock screen alone.
  EXPECT_EQ(
      parsedJson(
          site_->answer(get("/api/sweep", {{"checkIn", kCheckIn}, {"device", "iphone-13-mini"}}))
              .body)["sweeps"]
          .size(),
      1u);
}
