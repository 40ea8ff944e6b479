#include "workbench/cli/defaults_tool.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/date.hpp"
#include "platform/foundation/quoted_text.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/host/errors.hpp"
#include "workbench/cli/command.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/cli/message_line.hpp"

namespace host {
namespace {

using foundation::PropertyListValue;
using Listed = foundation::PropertyListReader::Listed;
using foundation::UserDefaults;
using nlohmann::ordered_json;

// One line, as every error the host prints.
constexpr const char* kUsage =
    "defaults: expected read SUITE [KEY], write SUITE KEY [TYPE] VALUE or delete SUITE [KEY], "
    "where TYPE is -int, -integer, -float, -string, -bool, -boolean or -date";

std::string base64(const PropertyListValue::Data& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t chunk = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(chunk >> 18) & 63];
    text += kAlphabet[(chunk >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

// A value as JSON: dates as ISO-8601, data as base64 text, integers beyond the signed range as
// unsigned numbers.
ordered_json valueJson(const PropertyListValue& value) {
  return std::visit(
      [](const auto& v) -> ordered_json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, PropertyListValue::Integer>) {
          if (const auto signedValue = v.asInt64()) return *signedValue;
          return *v.asUInt64();
        } else if constexpr (std::is_same_v<V, double>) {
          if (!std::isfinite(v)) return std::to_string(v);
          return v;
        } else if constexpr (std::is_same_v<V, PropertyListValue::Date>) {
          return foundation::Date(v.secondsSinceReferenceDate).iso8601String();
        } else if constexpr (std::is_same_v<V, PropertyListValue::Data>) {
          return {{"data", base64(v)}};
        } else if constexpr (std::is_same_v<V, PropertyListValue::Array>) {
          ordered_json list = ordered_json::array();
          for (const auto& element : v) list.push_back(valueJson(element));
          return list;
        } else if constexpr (std::is_same_v<V, PropertyListValue::Dictionary>) {
          ordered_json object = ordered_json::object();
          for (const auto& [key, element] : v) object[key] = valueJson(element);
          return object;
        } else {
          return v;
        }
      },
      value.storage());
}

std::string dump(const ordered_json& json) {
  return json.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

bool isTypeName(const std::string& argument) {
  static constexpr std::string_view kNames[] = {"-string", "-int",     "-integer", "-float",
                                                "-bool",   "-boolean", "-date"};
  return std::find(std::begin(kNames), std::end(kNames), argument) != std::end(kNames);
}

PropertyListValue parseValue(const std::string& type, const std::string& text) {
  if (type == "-string") return PropertyListValue::string(text);
  if (type == "-int" || type == "-integer") {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
      throw UsageError(type + ": " + foundation::quotedText(text) +
                       " is not a signed 64-bit integer");
    }
    return PropertyListValue::integer(number);
  }
  if (type == "-float") {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
      throw UsageError("-float: " + foundation::quotedText(text) + " is not a finite number");
    }
    return PropertyListValue::real(number);
  }
  if (type == "-bool" || type == "-boolean") {
    if (text == "true" || text == "yes" || text == "YES" || text == "1") {
      return PropertyListValue::boolean(true);
    }
    if (text == "false" || text == "no" || text == "NO" || text == "0") {
      return PropertyListValue::boolean(false);
    }
    throw UsageError(type + ": " + foundation::quotedText(text) + " is not true, false, yes or no");
  }
  if (type == "-date") {
    const auto date = foundation::Date::fromISO8601(text);
    if (!date)
      throw UsageError("-date: " + foundation::quotedText(text) + " is not an ISO-8601 instant");
    return PropertyListValue::date(date->timeIntervalSinceReferenceDate());
  }
  throw UsageError("unknown value type " + foundation::escapedText(type) +
                   " (expected -int, -integer, -float, -string, -bool, -boolean or -date)");
}

UserDefaults openSuite(const std::string& suite, bool creating) {
  if (!UserDefaults::isValidSuiteName(suite)) {
    throw UsageError(foundation::quotedText(suite) + " is not a valid suite name");
  }
  if (UserDefaults::containersRoot().empty()) {
    throw RequestError(
        "no containers root: neither XDG_DATA_HOME nor a home folder is known; give --containers "
        "DIR");
  }
  if (creating) {
    // The phone's tool makes a domain on first write; the suite name was checked above, so the
    // folder stays inside the containers root.
    const std::filesystem::path container = UserDefaults::containersRoot() / suite;
    std::error_code error;
    std::filesystem::create_directories(container, error);
    if (error) {
      throw RequestError("--containers: cannot make the folder " + container.string() + ": " +
                         error.message());
    }
  }
  auto defaults = UserDefaults::open(suite);
  if (!defaults) {
    throw RequestError("the suite " + suite + " has no readable container under " +
                       UserDefaults::containersRoot().string());
  }
  return std::move(*defaults);
}

// `dump` of a value nested one level into an object, written without a second copy.
void writeIndented(std::ostream& out, const std::string& text) {
  std::size_t from = 0;
  for (std::size_t line; (line = text.find('\n', from)) != std::string::npos; from = line + 1) {
    out.write(text.data() + from, static_cast<std::streamsize>(line + 1 - from));
    out << "  ";
  }
  out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

// The whole store as one JSON object, sorted by key, written an entry at a time: an object built
// whole took 2.7 s for 40,000 keys (each insert searched the ones before it), and a store's
// shared objects would all be expanded at once. An entry that does not read or has no JSON form
// is shown as null and named on `err`, one past the listing's budget or whose key does not read
// is counted there, and the listing then ends with a failure.
int readAll(const UserDefaults& defaults, const std::string& suite, std::ostream& out,
            std::ostream& err) {
  bool first = true;
  std::size_t unshown = 0;
  std::size_t unlisted = 0;
  out << "{";
  const std::size_t unreadKeys = defaults.forEachEntry(
      [&](const std::string& key, std::optional<PropertyListValue> value, Listed how) {
        std::string shown;
        if (how == Listed::notDecoded) {
          ++unlisted;
        } else if (!value) {
          err << messageLine("error", suite + ": the value of " + foundation::escapedText(key) +
                                          " does not read; shown as null");
          ++unshown;
        } else {
          try {
            shown = dump(valueJson(*value));
          } catch (const std::exception& error) {
            err << messageLine("error", suite + ": the value of " + foundation::escapedText(key) +
                                            " has no JSON form (" + error.what() +
                                            "); shown as null");
            ++unshown;
          }
        }
        out << (first ? "\n  " : ",\n  ") << dump(ordered_json(key)) << ": ";
        if (shown.empty()) {
          out << "null";
        } else {
          writeIndented(out, shown);
        }
        first = false;
      });
  out << (first ? "}\n" : "\n}\n");
  if (unlisted > 0) {
    err << messageLine("error", suite + ": " + std::to_string(unlisted) +
                                    " values not read: the entries share objects that, counted at "
                                    "each entry, come to more than one listing decodes; shown as "
                                    "null");
  }
  if (unreadKeys > 0) {
    err << messageLine("error",
                       suite + ": " + std::to_string(unreadKeys) +
                           (unreadKeys == 1 ? " entry has a key that does not read; left out"
                                            : " entries have keys that do not read; left out"));
  }
  return unshown == 0 && unlisted == 0 && unreadKeys == 0 ? exitSuccess : exitRequestFailed;
}

// A value is printed as JSON, as the listing prints it: the text "12" and the integer 12 differ.
int read(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  UserDefaults defaults = openSuite(arguments[1], false);
  if (arguments.size() == 2) return readAll(defaults, arguments[1], out, err);
  const auto value = defaults.objectForKey(arguments[2]);
  if (!value) {
    throw RequestError("the suite " + arguments[1] + " has no readable value for " +
                       foundation::escapedText(arguments[2]));
  }
  std::string shown;
  try {
    shown = dump(valueJson(*value));
  } catch (const std::exception& error) {
    throw RequestError("the value of " + foundation::escapedText(arguments[2]) +
                       " has no JSON form (" + error.what() + ")");
  }
  out << shown << "\n";
  return exitSuccess;
}

// The type an untyped value reads as, when it reads as one other than text: "-int" for "12".
std::string_view typeItReadsAs(const std::string& text) {
  for (const char* type : {"-int", "-float", "-bool"}) {
    try {
      parseValue(type, text);
      return type;
    } catch (const UsageError&) {
    }
  }
  return {};
}

// A value without a type is text, as the phone's tool stores it. When the text reads as a number
// or a boolean, a reader asking for one finds none there, so the note says which type stores it.
int write(const std::vector<std::string>& arguments, std::ostream& err) {
  if (arguments.size() != 4 && arguments.size() != 5) throw UsageError(kUsage);
  if (arguments.size() == 4 && isTypeName(arguments[3])) {
    // A missing value is not the type's name as text; "-string -int" stores that.
    throw UsageError(arguments[3] + " needs a value: write SUITE KEY " + arguments[3] + " VALUE");
  }
  const PropertyListValue value = arguments.size() == 4 ? PropertyListValue::string(arguments[3])
                                                        : parseValue(arguments[3], arguments[4]);
  UserDefaults defaults = openSuite(arguments[1], true);
  defaults.set(arguments[2], value);
  if (arguments.size() == 4) {
    if (const std::string_view type = typeItReadsAs(arguments[3]); !type.empty()) {
      err << messageLine("note", "stored " + foundation::escapedText(arguments[2]) +
                                     " as the text " + foundation::quotedText(arguments[3]) + "; " +
                                     std::string(type) + " " +
                                     foundation::escapedText(arguments[3]) + " stores it as " +
                                     (type == "-bool" ? "a boolean" : "a number"));
    }
  }
  return exitSuccess;
}

int remove(const std::vector<std::string>& arguments) {
  UserDefaults defaults = openSuite(arguments[1], false);
  if (arguments.size() == 3) {
    if (!defaults.removeObject(arguments[2])) {
      throw RequestError("the suite " + arguments[1] + " has no value for " + arguments[2]);
    }
    return exitSuccess;
  }
  // One write: readers never see part of the store gone, and a kill leaves it whole or empty.
  defaults.removeAllObjects();
  return exitSuccess;
}

}  // namespace

int runDefaults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  try {
    if (arguments.size() < 2) throw UsageError(kUsage);
    const std::string& verb = arguments[0];
    if (verb == "read" && arguments.size() <= 3) return read(arguments, out, err);
    if (verb == "write") return write(arguments, err);
    if (verb == "delete" && arguments.size() <= 3) return remove(arguments);
    throw UsageError(kUsage);
  } catch (const UsageError& error) {
    err << messageLine("error", error.what());
    return exitUsage;
  } catch (const std::exception& error) {
    err << messageLine("error", error.what());
    return exitRequestFailed;
  }
}

int runDefaultsCommand(const Request& request) {
  return runDefaults(request.words, request.out, request.err);
}

}  // namespace host
