// loadEntry (open "group.toval", read its three keys, apply the fall-backs) beside a bare
// open-read-close of the same store file, in the same run: the reader should cost little more than
// the read it cannot avoid. Two stores: what the host app typically leaves, and one of 8,000 keys.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bare_read.hpp"
#include "home/data/load_entry.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace {

namespace fs = std::filesystem;
using Value = foundation::PropertyListValue;

// The widget's keys beside some of the host app's own.
Value::Dictionary typicalStore() {
  return {
      {"widget_leave", Value::integer(12)},
      {"widget_att_state", Value::string("in")},
      {"widget_att_time", Value::string("08:02")},
      {"employee_name", Value::string("سارة العتيبي")},
      {"employee_id", Value::integer(104233)},
      {"last_sync", Value::date(736243320.0)},
      {"shift_start", Value::string("08:00")},
      {"shift_end", Value::string("16:00")},
      {"notifications_enabled", Value::boolean(true)},
      {"pending_requests", Value::array({Value::dictionary(
                               {{"kind", Value::string("leave")}, {"days", Value::integer(2)}})})},
  };
}

Value::Dictionary largeStore() {
  Value::Dictionary entries = typicalStore();
  for (int i = 0; entries.size() < 8000; ++i) {
    entries.emplace("app_setting_" + std::to_string(i),
                    i % 2 ? Value::integer(i) : Value::string("value " + std::to_string(i)));
  }
  return entries;
}

// One containers root per store, each holding "group.toval".
class Stores {
 public:
  Stores() {
    std::string pattern = (fs::temp_directory_path() / "load-entry-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    base_ = pattern;
    write(0, typicalStore());
    write(1, largeStore());
  }
  ~Stores() { fs::remove_all(base_); }

  fs::path root(long index) const { return base_ / std::to_string(index); }
  fs::path storePath(long index) const {
    return root(index) / "group.toval/Library/Preferences/group.toval.plist";
  }

 private:
  void write(long index, const Value::Dictionary& entries) {
    fs::create_directories(storePath(index).parent_path());
    std::ofstream(storePath(index), std::ios::binary)
        << foundation::writeBinaryPropertyList(entries);
  }

  fs::path base_;
};

const Stores& stores() {
  static const Stores instance;
  return instance;
}

std::string label(long index) {
  return std::string(index == 0 ? "typical store, " : "8,000 keys, ") +
         std::to_string(fs::file_size(stores().storePath(index))) + " bytes";
}

void BM_BareFileRead(benchmark::State& state) {
  const std::string path = stores().storePath(state.range(0)).string();
  state.SetLabel(label(state.range(0)));
  for (auto _ : state) {
    bareFileRead(path);
  }
}

void BM_LoadEntry(benchmark::State& state) {
  foundation::UserDefaults::setContainersRoot(stores().root(state.range(0)));
  state.SetLabel(label(state.range(0)));
  for (auto _ : state) {
    const toval::TovalEntry entry = toval::loadEntry();
    if (entry.signedOut || entry.leaveRemaining != 12)
      state.SkipWithError("the store did not read");
    benchmark::DoNotOptimize(entry);
  }
  foundation::UserDefaults::setContainersRoot({});
}

BENCHMARK(BM_BareFileRead)->DenseRange(0, 1);
BENCHMARK(BM_LoadEntry)->DenseRange(0, 1);

}  // namespace
