// The host app replaces the shared store while the widget reads it: another process keeps renaming
// freshly written stores into place (as the phone's writer does: a temporary file, then a rename)
// while many threads load the entry and render the widget. Every read sees one whole store, never
// a mix or a torn file, and nothing crashes. The renders start together, so the palette's and the
// text engine's first uses race too. Built as its own program so CI runs it under ThreadSanitizer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "home/data/load_entry.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "shell/toval_widgets_bundle.hpp"

namespace {

namespace fs = std::filesystem;
using foundation::PropertyListValue;
using Value = PropertyListValue;

// What one store makes of an entry: leave, state, time.
using Fields = std::tuple<std::optional<std::int64_t>, std::string, std::optional<std::string>>;

struct Content {
  std::string bytes;
  Fields fields;
};

// Stores that differ in every field the widget reads, and in size, so a torn or mixed read cannot
// pass for one of them.
std::vector<Content> contents() {
  std::vector<Content> made;
  const std::vector<Fields> fields = {
      {3, "in", "08:02"},
      {12, "done", "16:30"},
      {-4, "out", std::nullopt},
      {250, "in", "٠٧:٤٥ صباحًا"},
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& [leave, state, time] = fields[i];
    PropertyListValue::Dictionary entries = {{"widget_leave", Value::integer(*leave)},
                                             {"widget_att_state", Value::string(state)}};
    if (time) entries.emplace("widget_att_time", Value::string(*time));
    for (std::size_t k = 0; k < 40 * i; ++k)
      entries.emplace("app_key_" + std::to_string(k), Value::string(std::string(k, 'v')));
    made.push_back({foundation::writeBinaryPropertyList(entries), fields[i]});
  }
  return made;
}

// The other process: writes each content to a temporary file and renames it over the store, round
// and round, until it is killed. It tells the parent through `ready` once every content has been
// in place. Only system calls, so it is safe in a child of a process that may have threads.
[[noreturn]] void replaceForever(const std::string& store, const std::vector<Content>& all,
                                 int ready) {
  const std::string temporary = store + ".writing";
  for (unsigned long round = 0;; ++round) {
    for (const Content& content : all) {
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) ::_exit(3);
      std::size_t written = 0;
      while (written < content.bytes.size()) {
        const ssize_t n =
            ::write(fd, content.bytes.data() + written, content.bytes.size() - written);
        if (n <= 0) ::_exit(4);
        written += static_cast<std::size_t>(n);
      }
      ::close(fd);
      if (::rename(temporary.c_str(), store.c_str()) != 0) ::_exit(5);
    }
    if (round == 0) {
      const char byte = 1;
      if (::write(ready, &byte, 1) != 1) ::_exit(6);
      ::close(ready);
    }
  }
}

const widgetkit::StaticWidgetDescription& homeWidget() {
  static const std::vector<widgetkit::WidgetDescription> widgets =
      toval::TovalWidgetsBundle{}.body().descriptions();
  return std::get<widgetkit::StaticWidgetDescription>(widgets.front());
}

Fields fieldsOf(const widgetkit::ErasedEntry& entry) {
  Fields fields;
  for (const widgetkit::EntryField& field : entry.fields) {
    if (field.name == "leaveRemaining" && std::holds_alternative<std::int64_t>(field.value))
      std::get<0>(fields) = std::get<std::int64_t>(field.value);
    if (field.name == "attState") std::get<1>(fields) = std::get<std::string>(field.value);
    if (field.name == "attTime" && std::holds_alternative<std::string>(field.value))
      std::get<2>(fields) = std::get<std::string>(field.value);
  }
  return fields;
}

TEST(StoreReplacementTest, ReadersAndRendersSeeOneWholeStoreWhileAnotherProcessReplacesIt) {
  const fs::path root =
      fs::temp_directory_path() / ("toval-replacement-" + std::to_string(::getpid()));
  const fs::path store = root / "group.toval/Library/Preferences/group.toval.plist";
  fs::remove_all(root);
  fs::create_directories(store.parent_path());
  const std::vector<Content> all = contents();
  std::set<Fields> written;
  for (const Content& content : all) written.insert(content.fields);

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Ends with the test however the test ends, and keeps none of its output open.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(7);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(pipe[0]);
    replaceForever(store.string(), all, pipe[1]);
  }
  ::close(pipe[1]);
  char byte = 0;
  ASSERT_EQ(::read(pipe[0], &byte, 1), 1) << "the writer stopped before its first round";
  ::close(pipe[0]);

  host::HostWorld world;
  world.containersRoot = root;
  world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  world.locale = foundation::Locale::fromIdentifier("ar");
  world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");

  constexpr int loaders = 4, renderers = 4;
  constexpr int loadsEach = 2000, rendersEach = 25;
  std::mutex seenMutex;
  std::vector<Fields> seen;
  std::atomic<int> badPngs = 0;
  std::barrier start(loaders + renderers);
  std::vector<std::thread> threads;
  for (int t = 0; t < loaders; ++t) {
    threads.emplace_back([&] {
      const foundation::WorldScope scope(world.threadWorld());
      start.arrive_and_wait();
      std::vector<Fields> mine;
      for (int i = 0; i < loadsEach; ++i) {
        const toval::TovalEntry entry = toval::loadEntry();
        mine.emplace_back(entry.leaveRemaining, entry.attState, entry.attTime);
      }
      const std::lock_guard lock(seenMutex);
      seen.insert(seen.end(), mine.begin(), mine.end());
    });
  }
  for (int t = 0; t < renderers; ++t) {
    threads.emplace_back([&, t] {
      const ui::WidgetFamily family =
          t % 2 ? ui::WidgetFamily::systemMedium : ui::WidgetFamily::systemSmall;
      const widgetkit::TimelineProviderContext context{
          .family = family, .isPreview = false, .displaySize = *world.device->widgetSize(family)};
      const foundation::WorldScope scope(world.threadWorld());
      start.arrive_and_wait();
      std::vector<Fields> mine;
      for (int i = 0; i < rendersEach; ++i) {
        widgetkit::ErasedTimeline timeline = homeWidget().timeline(context);
        const widgetkit::ErasedEntry& entry = timeline.entries.front();
        const std::string png =
            host::encode(host::drawWidget(entry, family, world), host::ImageFormat::png);
        if (png.size() < 100 || png.compare(1, 3, "PNG") != 0) ++badPngs;
        mine.push_back(fieldsOf(entry));
      }
      const std::lock_guard lock(seenMutex);
      seen.insert(seen.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& thread : threads) thread.join();

  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer gave up with status " << WEXITSTATUS(status);
  fs::remove_all(root);

  EXPECT_EQ(badPngs.load(), 0);
  ASSERT_EQ(seen.size(), std::size_t{loaders * loadsEach + renderers * rendersEach});
  std::set<Fields> distinct;
  for (const Fields& fields : seen) {
    EXPECT_TRUE(written.contains(fields))
        << "read leave " << std::get<0>(fields).value_or(-999) << ", state \""
        << std::get<1>(fields) << "\", which no store held";
    distinct.insert(fields);
  }
  // The replacements really happened under the readers.
  EXPECT_GE(distinct.size(), 2u);
}

}  // namespace
