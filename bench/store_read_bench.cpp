// The widget's store read (open the suite, read its three keys) beside a bare open-read-close of
// the same file, on a realistic store and on one of 8,000 keys, in both formats.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bare_read.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace {

namespace fs = std::filesystem;
using foundation::PropertyListValue;
using foundation::UserDefaults;

using Value = PropertyListValue;

// What the host app leaves in its group: the widget's keys beside a few of its own.
PropertyListValue::Dictionary realisticStore() {
  // Between them the entries use every kind appendXml can write, including a dictionary nested in
  // an array and text outside ASCII. A new kind added here needs a branch there as well.
  return {
      {"widget_leave", Value::integer(12)},
      {"widget_att_state", Value::string("in")},
      {"widget_att_time", Value::string("08:02")},
      {"employee_name",
       Value::string("\u0633\u0627\u0631\u0629 \u0627\u0644\u0639\u062A\u064A\u0628\u064A")},
      {"employee_id", Value::integer(104233)},
      {"last_sync", Value::date(736243320.0)},
      {"shift_start", Value::string("08:00")},
      {"shift_end", Value::string("16:00")},
      {"notifications_enabled", Value::boolean(true)},
      {"locale", Value::string("ar")},
      {"pending_requests", Value::array({Value::dictionary(
                               {{"kind", Value::string("leave")}, {"days", Value::integer(2)}})})},
  };
}

// 8,000 keys; the widget's three sort last, so a scan meets them after all the others.
PropertyListValue::Dictionary largeStore() {
  // Starts from the 11 realistic entries, so the widget's keys hold the same values in both
  // stores.
  PropertyListValue::Dictionary entries = realisticStore();
  // The loop ends on the number of entries, not on i: 7,989 keys are added, app_setting_0 to
  // app_setting_7988. Odd numbers become integers and even ones strings, as in "value 4".
  for (int i = 0; entries.size() < 8000; ++i) {
    const std::string key = "app_setting_" + std::to_string(i);
    entries.emplace(key, i % 2 ? Value::integer(i) : Value::string("value " + std::to_string(i)));
  }
  return entries;
}

// Replaces the two characters that may not stand bare in XML text. It works in one pass over the
// input, so the ampersand of an entity just written is not escaped again. Bytes of multi-byte
// UTF-8 characters match neither case and pass unchanged.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

// XML in the layout the phone's writer uses; only the kinds these stores hold.
void appendXml(std::string& out, const PropertyListValue& value) {
  // Tries one kind after another and recurses for arrays and dictionaries. A value of any other
  // kind appends nothing, which inside a dictionary would leave a key without its value.
  if (const auto* integer = value.getIf<Value::Integer>()) {
    out += "<integer>" + integer->decimalText() + "</integer>";
  } else if (const auto* text = value.getIf<std::string>()) {
    out += "<string>" + escaped(*text) + "</string>";
  } else if (const auto* flag = value.getIf<bool>()) {
    out += *flag ? "<true/>" : "<false/>";
  } else if (const auto* date = value.getIf<Value::Date>()) {
    out += "<date>" + date->iso8601().value() + "</date>";
  } else if (const auto* array = value.getIf<Value::Array>()) {
    out += "<array>";
    for (const auto& element : *array) appendXml(out, element);
    out += "</array>";
  } else if (const auto* dictionary = value.getIf<Value::Dictionary>()) {
    out += "<dict>\n";
    for (const auto& [key, element] : *dictionary) {
      out += "\t<key>" + escaped(key) + "</key>\n\t";
      appendXml(out, element);
      out += "\n";
    }
    out += "</dict>";
  }
}

// Wraps the entries in the property list header and the closing tag; the root value is the
// dictionary itself.
std::string xmlList(const PropertyListValue::Dictionary& entries) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
      "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  appendXml(out, Value::dictionary(entries));
  return out + "\n</plist>\n";
}

// One containers root for the run, a suite per store.
class Stores {
 public:
  // Points UserDefaults at the fresh folder and writes each store twice, as binary and as XML with
  // the same entries, so that the two formats can be compared.
  Stores() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "store-read-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    UserDefaults::setContainersRoot(root_);
    write("group.realistic", foundation::writeBinaryPropertyList(realisticStore()));
    write("group.large", foundation::writeBinaryPropertyList(largeStore()));
    write("group.realistic-xml", xmlList(realisticStore()));
    write("group.large-xml", xmlList(largeStore()));
  }
  ~Stores() { fs::remove_all(root_); }

  // The suite name appears twice: group.large is stored at
  // group.large/Library/Preferences/group.large.plist under the root.
  fs::path storePath(const std::string& suite) const {
    return root_ / suite / "Library/Preferences" / (suite + ".plist");
  }

 private:
  void write(const std::string& suite, const std::string& bytes) {
    fs::create_directories(storePath(suite).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(storePath(suite), std::ios::binary) << bytes;
  }

  fs::path root_;
};

// The stores are written on the first call and shared by all benchmarks; the folder is removed
// when the static is destroyed at normal program exit.
const Stores& stores() {
  static const Stores instance;
  return instance;
}

// The benchmarks' argument is an index into this list, so the ranges registered at the end must
// change along with it.
const char* const kSuites[] = {"group.realistic", "group.large", "group.realistic-xml",
                               "group.large-xml"};

void BM_BareFileRead(benchmark::State& state) {
  const std::string suite = kSuites[state.range(0)];
  // Calling stores() here, ahead of the loop, keeps writing the files out of the measured time.
  const std::string path = stores().storePath(suite).string();
  state.SetLabel(suite + ", " + std::to_string(fs::file_size(path)) + " bytes");
  for (auto _ : state) {
    bareFileRead(path);
  }
}

void BM_StoreRead(benchmark::State& state) {
  const std::string suite = kSuites[state.range(0)];
  // Called only for its effect: the containers root must be set and the files written before a
  // suite is opened by name.
  stores();
  state.SetLabel(suite + ": open, widget_leave, widget_att_state, widget_att_time");
  for (auto _ : state) {
    // The suite is opened anew in each iteration, so the time covers opening plus three lookups.
    const auto defaults = UserDefaults::open(suite);
    auto leave = defaults->objectForKey("widget_leave");
    auto attState = defaults->stringForKey("widget_att_state");
    auto attTime = defaults->stringForKey("widget_att_time");
    // Reports an error instead of a time, since a read that finds nothing would give a misleading
    // figure.
    if (!leave || !attState || !attTime) state.SkipWithError("a widget key did not read");
    benchmark::DoNotOptimize(leave);
    benchmark::DoNotOptimize(attState);
    benchmark::DoNotOptimize(attTime);
  }
}

// Asks for the whole store instead of three keys, so it shows what converting every entry costs
// beside BM_StoreRead.
void BM_DictionaryRepresentation(benchmark::State& state) {
  const std::string suite = kSuites[state.range(0)];
  stores();
  state.SetLabel(suite + ": open, every entry");
  for (auto _ : state) {
    const auto entries = UserDefaults::open(suite)->dictionaryRepresentation();
    benchmark::DoNotOptimize(entries.size());
  }
}

// Both ends of the range are included: 0 to 3 covers the four suites, binary first and then XML.
BENCHMARK(BM_BareFileRead)->DenseRange(0, 3);
BENCHMARK(BM_StoreRead)->DenseRange(0, 3);
BENCHMARK(BM_DictionaryRepresentation)->DenseRange(0, 3);

}  // namespace
