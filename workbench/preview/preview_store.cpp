// The store panel: what each suite's store holds, as the widget's reader takes it, and the edits
// the page makes through the `defaults` tool.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/preview/preview_site.hpp"

namespace host {
namespace {

using foundation::PropertyListValue;
using nlohmann::ordered_json;
using preview_answers::json;
using preview_answers::jsonError;

// What the store panel lists of one suite; a hostile store may hold millions of keys.
constexpr std::size_t kMaxListedKeys = 200;
constexpr std::size_t kMaxListedSuites = 50;
// Counted in bytes, not characters, and without the ellipsis that shortened adds.
constexpr std::size_t kMaxShownText = 400;

// Steps back from the limit while the first byte to be dropped is a UTF-8 continuation byte, so no
// character is split. With a three-byte character at bytes 399 to 401, the cut moves from 400 to
// 399 and the whole character goes.
std::string shortened(std::string text) {
  if (text.size() <= kMaxShownText) return text;
  std::size_t cut = kMaxShownText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  text.resize(cut);
  return text + "…";
}

// The kind of a stored value, as `defaults read` would call it.
std::string_view kindOf(const PropertyListValue& value) {
  // The branches compare exact types, so a bool is not taken for an integer. The last return takes
  // whatever is left: a new alternative in the storage would be called a dictionary until it has a
  // branch here.
  return std::visit(
      [](const auto& v) -> std::string_view {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, PropertyListValue::Integer>) return "integer";
        if constexpr (std::is_same_v<V, double>) return "real";
        if constexpr (std::is_same_v<V, bool>) return "boolean";
        if constexpr (std::is_same_v<V, std::string>) return "string";
        if constexpr (std::is_same_v<V, PropertyListValue::Date>) return "date";
        if constexpr (std::is_same_v<V, PropertyListValue::Data>) return "data";
        if constexpr (std::is_same_v<V, PropertyListValue::Array>) return "array";
        return "dictionary";
      },
      value.storage());
}

// A stored value as the page shows it: short, one line.
std::string shownValue(const PropertyListValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, PropertyListValue::Integer>) {
          // The signed form is tried first. The dereference below counts on an integer without one
          // having an unsigned form.
          if (const auto signedValue = v.asInt64()) return std::to_string(*signedValue);
          return std::to_string(*v.asUInt64());
        } else if constexpr (std::is_same_v<V, double>) {
          std::ostringstream out;
          // Seventeen significant digits tell any two doubles apart, at the price of showing 0.1
          // as 0.10000000000000001.
          out.precision(17);
          out << v;
          return out.str();
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, std::string>) {
          return shortened(v);
        } else if constexpr (std::is_same_v<V, PropertyListValue::Date>) {
          return foundation::Date(v.secondsSinceReferenceDate).iso8601String();
        } else if constexpr (std::is_same_v<V, PropertyListValue::Data>) {
          return std::to_string(v.size()) + " bytes";
        } else {
          // Arrays and dictionaries end here and show only their count, so nested values are never
          // walked and the text stays on one line.
          return std::to_string(v.size()) + " entries";
        }
      },
      value.storage());
}

// What a suite's store file is and how the widget's reader takes it, in the words `defaults` and
// the reader use: every case that reads as empty is named, as the store's own open found it.
ordered_json describeSuite(const std::string& suite) {
  ordered_json description = {{"suite", suite}};
  // Filled in by open; the switch below turns what it found into words for the page.
  foundation::UserDefaults::OpenReport opening;
  const auto defaults = foundation::UserDefaults::open(suite, &opening);
  // This answer has only the suite and the problem: a reader of it cannot count on store, keys or
  // values being there.
  if (!defaults) {
    description["problem"] = "the container cannot be opened: the suite cannot be opened";
    return description;
  }
  description["store"] = defaults->storePath().string();
  // One entry at a time, as the doctor reads it: a store whose entries share one large object
  // decodes within a listing's budget, and what is past it is named rather than called malformed.
  using Listed = foundation::PropertyListReader::Listed;
  std::size_t keys = 0, malformed = 0, unlisted = 0;
  ordered_json values = ordered_json::array();
  ordered_json unlistedKeys = ordered_json::array();
  // An entry comes with its value, or without one and with the reason in how. The malformed count
  // and the returned count of unreadable keys do not go out as numbers; they only decide whether a
  // problem is named.
  const std::size_t unreadableKeys = defaults->forEachEntry(
      [&](const std::string& key, std::optional<PropertyListValue> value, Listed how) {
        if (value) {
          // Counted past the listing's limit, so the page can tell that more exist: 1000 readable
          // entries give keys 1000 and 200 values.
          ++keys;
          if (values.size() < kMaxListedKeys) {
            values.push_back({{"key", shortened(key)},
                              {"kind", std::string(kindOf(*value))},
                              {"value", shownValue(*value)}});
          }
        } else if (how == Listed::notDecoded) {
          // The count goes on after the list of names is full, as the message below gives the
          // whole number.
          if (unlisted++ < kMaxListedKeys) unlistedKeys.push_back(shortened(key));
        } else {
          ++malformed;
        }
      });
  std::vector<std::string> problems;
  using Store = foundation::UserDefaults::OpenReport::Store;
  // Only the first two cases look at what the walk counted; the others name one reason each why
  // the suite reads as empty.
  switch (opening.store) {
    case Store::read:
    case Store::notLooked:
      if (malformed > 0 || unreadableKeys > 0) {
        problems.push_back(
            "some entries of the store are malformed: they read as absent, and the store is not "
            "rewritten by an edit");
      }
      // Malformed and unlisted entries can both be reported. The last check is made only when
      // neither was, since both messages already say that an edit does not rewrite the store.
      if (unlisted > 0) {
        problems.push_back("listed partly: " + std::to_string(unlisted) +
                           " values of the store were not read: its entries share objects that, "
                           "counted at each entry, come to more than one reading of the store "
                           "decodes; they were not checked, and the store is not rewritten by an "
                           "edit");
      } else if (problems.empty() && !defaults->everyEntryReads()) {
        problems.push_back(
            "the store's entries share objects past what one reading of the store decodes: it is "
            "not rewritten by an edit");
      }
      break;
    case Store::missing:
      problems.push_back("no store file: the suite reads as empty");
      break;
    case Store::empty:
      problems.push_back("the store is an empty file: it reads as empty");
      break;
    case Store::notRegular:
      problems.push_back(
          "the store is not a regular file (a link or a folder in its place): it reads as empty");
      break;
    case Store::tooLarge:
      problems.push_back("the store is larger than 64 MiB: it reads as empty");
      break;
    case Store::unreadable:
      problems.push_back("the store cannot be read: it reads as empty");
      break;
    case Store::notPropertyList:
      problems.push_back("the store is not a property list: it reads as empty");
      break;
  }
  std::string problem;
  for (const std::string& part : problems) problem += (problem.empty() ? "" : "; ") + part;
  // Null, rather than an empty text, says there is nothing to report.
  description["problem"] = problem.empty() ? ordered_json(nullptr) : ordered_json(problem);
  // A store that reads as empty lists no values.
  description["keys"] = keys;
  description["unlisted"] = unlisted;
  description["unlistedKeys"] = unlistedKeys;
  description["values"] = values;
  return description;
}

}  // namespace

// Picks a root, gathers the suite names under it, then describes each suite with that root as the
// thread's world. The settings themselves are left as they are.
HttpResponse PreviewSite::stores(const HttpRequest& request) {
  std::filesystem::path root = settings_.world.containersRoot;
  // A missing scenario and an empty one both mean the world's own root.
  const std::string scenario = request.parameter("scenario").value_or("");
  if (!scenario.empty()) {
    // The name only selects among the configured scenarios; it is not itself used as a path.
    const auto found = std::find_if(settings_.scenarios.begin(), settings_.scenarios.end(),
                                    [&](const auto& named) { return named.first == scenario; });
    if (found == settings_.scenarios.end()) {
      return jsonError(400, "scenario: unknown scenario \"" + scenario + "\"");
    }
    root = found->second;
  }
  ordered_json suites = ordered_json::array();
  std::vector<std::string> names;
  std::error_code error;
  // A root that cannot be opened gives an iterator already at its end, so the loop is skipped and
  // error stays set for the check below.
  for (const auto& item : std::filesystem::directory_iterator(root, error)) {
    const std::string name = item.path().filename().string();
    if (item.is_directory(error) && foundation::UserDefaults::isValidSuiteName(name)) {
      names.push_back(name);
    }
  }
  // Folders are listed in no set order; sorting before the cut keeps the same first 50 names from
  // one request to the next.
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxListedSuites) names.resize(kMaxListedSuites);
  {
    // describeSuite gets only a name, so the root has to reach it through the scope. It works on a
    // copy because the settings serve other requests too.
    HostWorld world = settings_.world;
    world.containersRoot = root;
    const foundation::WorldScope scope(world.threadWorld());
    for (const std::string& name : names) suites.push_back(describeSuite(name));
  }
  // A scenario's stores are not editable: editStore works in the settings' own world and takes no
  // scenario.
  ordered_json answer = {
      {"root", root.string()}, {"editable", scenario.empty()}, {"suites", suites}};
  if (error && !std::filesystem::exists(root)) {
    answer["problem"] = "the containers root " + root.string() + " does not exist yet";
  }
  return json(answer);
}

// Turns the body into the words of a `defaults` command, runs it and turns its exit status into an
// answer.
HttpResponse PreviewSite::editStore(const HttpRequest& request) {
  const auto body = preview_answers::changeBody(request);
  // A body that is not JSON comes as a discarded value, which is no object either, so one check
  // refuses both.
  if (!body.is_object()) return jsonError(400, "a store change is a JSON object");
  const auto field = [&](const char* name) -> std::optional<std::string> {
    // contains has to come first: on a const value, operator[] with a key that is absent is
    // undefined. A number is treated like a missing field, so a value of 5 must be sent as "5".
    if (!body.contains(name) || !body[name].is_string()) return std::nullopt;
    return body[name].get<std::string>();
  };
  const auto suite = field("suite");
  const auto key = field("key");
  const auto type = field("type");
  if (!suite || !key || !type) {
    return jsonError(400, "a store change names its suite, key and type as texts");
  }
  std::vector<std::string> arguments;
  // Here delete is a type of its own and needs no value. Any other type becomes the option of a
  // write: integer and "5" give write, suite, key, -integer, 5.
  if (*type == "delete") {
    arguments = {"delete", *suite, *key};
  } else {
    const auto value = field("value");
    if (!value) return jsonError(400, "a store change gives its value as a text");
    arguments = {"write", *suite, *key, "-" + *type, *value};
  }
  // The same writer as `defaults`: checked names and values, an atomic rename, and only under the
  // containers root.
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  {
    // The tool runs in the settings' world, and the scope ends before the answer is made.
    const foundation::WorldScope scope(settings_.world.threadWorld());
    status = settings_.runDefaults(arguments, out, err);
  }
  if (status != 0) {
    std::string message = err.str();
    // The tool's prefix and final newlines suit a terminal; the page gets the bare sentence.
    const std::string prefix = "toval-widgets: error: ";
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Status 2, a malformed command, is the request's fault and gives 400; any other failure, such
    // as a refusal, gives 422.
    return jsonError(status == 2 ? 400 : 422, message);
  }
  return json({{"ok", true}});
}

}  // namespace host
