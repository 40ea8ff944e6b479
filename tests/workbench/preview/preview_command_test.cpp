// `preview` as its users run it: the built executable serving on the loopback, talked to over
// HTTP, following the store on disk, and stopped by a signal.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/executable_run.hpp"
#include "tests/workbench/preview/preview_process.hpp"

namespace {

namespace fs = std::filesystem;
using preview_testing::authorityOf;
using preview_testing::PreviewProcess;

const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";

class PreviewCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-preview-cli-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    root_ = scratch_ / "containers";
    fs::create_directories(root_);
    fs::copy(kExamples / "scenarios/at-work", root_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
  fs::path root_;
};

TEST_F(PreviewCommandTest, ServesOnTheLoopbackFollowsTheStoreAndStopsOnASignal) {
  for (const int signal : {SIGTERM, SIGINT}) {
    PreviewProcess preview(root_, {"preview", "--port", "0"});
    const auto [address, port] = authorityOf(preview.firstLine());
    ASSERT_GT(port, 0) << "first line: " << preview.firstLine() << "\n" << preview.errors();

    httplib::Client client(address, port);
    const auto page = client.Get("/");
    ASSERT_TRUE(page) << preview.errors();
    EXPECT_EQ(page->status, 200);
    const auto image = client.Get("/api/render?surface=medium&checkIn=2026-12-18T06:00:00Z");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200) << image->body;
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");

    // Another name for the same socket is refused, as is a body past the bound.
    const auto rebound = client.Get("/", {{"Host", "attacker.example:" + std::to_string(port)}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    const auto large = client.Post("/api/store", std::string(1 << 20, 'x'), "application/json");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);

    // A change on disk reaches an open event stream.
    std::atomic<bool> told = false;
    std::thread listening([&, address = address, port = port] {
      httplib::Client events(address, port);
      events.set_read_timeout(15);
      events.Get("/api/events", [&](const char* data, std::size_t length) {
        if (std::string_view(data, length).find("event: change") != std::string_view::npos) {
          told = true;
          return false;
        }
        return true;
      });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(toval_test::runProgram(TOVAL_WIDGETS_EXE,
                                     {"--containers", root_.string(), "defaults", "write",
                                      "group.toval", "widget_leave", "-int", "4"})
                  .status,
              0);
    listening.join();
    EXPECT_TRUE(told);

    EXPECT_EQ(preview.stop(signal), 0) << preview.errors();
    EXPECT_NE(preview.errors().find("preview stopped"), std::string::npos) << preview.errors();
  }
}

TEST_F(PreviewCommandTest, ATakenPortOrABadOptionIsAOneLineError) {
  PreviewProcess first(root_, {"preview", "--port", "0"});
  const int port = authorityOf(first.firstLine()).second;
  ASSERT_GT(port, 0) << first.errors();

  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"preview", "--port", std::to_string(port)}, 1},
      {{"preview", "--port", "70000"}, 2},
      {{"preview", "--state", "-"}, 2},
      // A folder that is not there is a failed request; a malformed value is bad usage.
      {{"preview", "--scenarios", (scratch_ / "absent").string()}, 1},
      {{"preview", "--state", scratch_.string()}, 1},
  };
  for (const auto& [arguments, status] : cases) {
    PreviewProcess failing(root_, arguments);
    EXPECT_EQ(failing.firstLine(), "") << arguments.back();
    EXPECT_EQ(failing.stop(0), status) << arguments.back() << ": " << failing.errors();
    const std::string errors = failing.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// The page follows its state file, so one not made yet is no failure; but it is said at the start,
// and the Live Activity is drawn once the file is there.
TEST_F(PreviewCommandTest, AStateFileNotThereYetIsSaidAndDrawnOnceItIs) {
  const fs::path later = scratch_ / "later.json";
  PreviewProcess preview(root_, {"preview", "--port", "0", "--state", later.string()});
  const auto [address, port] = authorityOf(preview.firstLine());
  ASSERT_GT(port, 0) << preview.errors();
  EXPECT_NE(preview.errors().find("toval-widgets: warning: --state: " + later.string() +
                                  " does not exist"),
            std::string::npos)
      << preview.errors();

  httplib::Client client(address, port);
  const std::string lockScreen = "/api/render?surface=lock-screen";
  const auto before = client.Get(lockScreen);
  ASSERT_TRUE(before);
  EXPECT_NE(before->status, 200);
  std::ofstream(later) << R"({"checkInDate": 787728600})";
  const auto after = client.Get(lockScreen);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200) << after->body;
  EXPECT_EQ(preview.stop(SIGTERM), 0) << preview.errors();
}

}  // namespace
