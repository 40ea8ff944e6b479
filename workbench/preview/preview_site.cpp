#include "workbench/preview/preview_site.hpp"

#include <sys/random.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/property_list_reader.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/state_record_input.hpp"
#include "platform/host/surface.hpp"
#include "platform/host/world_settings.hpp"
#include "workbench/diagnostics/doctor.hpp"
#include "workbench/diagnostics/presentation_json.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/preview/preview_page.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

using foundation::PropertyListValue;
using Refusal = PreviewSite::Refusal;
using nlohmann::ordered_json;

// The Live Activity's timer runs 20 hours; the clock goes an hour past so that its stop shows.
constexpr double kClockRange = 21 * 3600.0;
// What the store panel lists of one suite; a hostile store may hold millions of keys.
constexpr std::size_t kMaxListedKeys = 200;
constexpr std::size_t kMaxListedSuites = 50;
constexpr std::size_t kMaxShownText = 400;

HttpResponse text(int status, std::string message) {
  return {.status = status, .body = std::move(message) + "\n"};
}

HttpResponse json(const ordered_json& value, int status = 200) {
  return {.status = status,
          .contentType = "application/json",
          .body = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace)};
}

HttpResponse jsonError(int status, const std::string& message) {
  return json({{"error", message}}, status);
}

constexpr std::string_view kSurfaces[] = {
    "small", "medium", "lock-screen", "expanded", "compact-leading", "compact-trailing", "minimal"};

std::string shortened(std::string text) {
  if (text.size() <= kMaxShownText) return text;
  std::size_t cut = kMaxShownText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  text.resize(cut);
  return text + "…";
}

// The kind of a stored value, as `defaults read` would call it.
std::string_view kindOf(const PropertyListValue& value) {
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
          if (const auto signedValue = v.asInt64()) return std::to_string(*signedValue);
          return std::to_string(*v.asUInt64());
        } else if constexpr (std::is_same_v<V, double>) {
          std::ostringstream out;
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
          return std::to_string(v.size()) + " entries";
        }
      },
      value.storage());
}

// What a suite's store file is and how the widget's reader takes it, in the words `defaults` and
// the reader use: every case that reads as empty is named.
ordered_json describeSuite(const std::string& suite) {
  ordered_json description = {{"suite", suite}};
  const auto defaults = foundation::UserDefaults::open(suite);
  if (!defaults) {
    description["problem"] = "the container cannot be opened: the suite cannot be opened";
    return description;
  }
  const std::filesystem::path path = defaults->storePath();
  description["store"] = path.string();
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  std::optional<std::string> problem;
  bool reads = false;
  if (error || status.type() == std::filesystem::file_type::not_found) {
    problem = "no store file: the suite reads as empty";
  } else if (status.type() != std::filesystem::file_type::regular) {
    problem =
        "the store is not a regular file (a link or a folder in its place): it reads as empty";
  } else if (std::filesystem::file_size(path, error) > foundation::UserDefaults::maxStoreSize ||
             error) {
    problem = "the store is larger than 64 MiB: it reads as empty";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto reader = in ? foundation::PropertyListReader::open(std::move(bytes)) : std::nullopt;
    if (!in) {
      problem = "the store cannot be read: it reads as empty";
    } else if (!reader) {
      problem = "the store is not a property list: it reads as empty";
    } else {
      reads = true;
      if (!reader->everyEntryReads()) {
        problem =
            "some entries of the store are malformed: they read as absent, and the store is not "
            "rewritten by an edit";
      }
    }
  }
  description["problem"] = problem ? ordered_json(*problem) : ordered_json(nullptr);
  ordered_json values = ordered_json::array();
  if (reads) {
    const PropertyListValue::Dictionary entries = defaults->dictionaryRepresentation();
    description["keys"] = entries.size();
    for (const auto& [key, value] : entries) {
      if (values.size() == kMaxListedKeys) break;
      values.push_back({{"key", shortened(key)},
                        {"kind", std::string(kindOf(value))},
                        {"value", shownValue(value)}});
    }
  } else {
    description["keys"] = 0;
  }
  description["values"] = values;
  return description;
}

// The state file's record, or a refusal that says, as `activity --state` would, what is wrong.
std::variant<std::string, PreviewSite::Refusal> readStateFile(const std::filesystem::path& file) {
  try {
    return readStateRecordFile(file);
  } catch (const RequestError& error) {
    return Refusal{422, std::string("the state file: ") + error.what()};
  }
}

const widgetkit::StaticWidgetDescription* findHome(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) return found;
  }
  return nullptr;
}

const widgetkit::ActivityWidgetDescription* findActivity(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&widget))
      return found;
  }
  return nullptr;
}

bool sameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const auto file = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const auto root = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const auto [rootEnd, fileEnd] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return rootEnd == root.end() && fileEnd != file.end();
}

}  // namespace

std::vector<std::pair<std::string, std::filesystem::path>> scenarioRoots(
    const std::filesystem::path& scenarios) {
  std::error_code error;
  if (!std::filesystem::is_directory(scenarios, error)) {
    throw InputError(scenarios.string() + " is not a folder");
  }
  std::vector<std::pair<std::string, std::filesystem::path>> roots;
  for (const auto& item : std::filesystem::directory_iterator(scenarios, error)) {
    if (item.is_directory()) roots.emplace_back(item.path().filename().string(), item.path());
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

std::string newPreviewToken() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot draw a random token for the preview");
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

PreviewSite::PreviewSite(const std::vector<widgetkit::WidgetDescription>& widgets,
                         PreviewSettings settings)
    : home_(findHome(widgets)),
      activity_(findActivity(widgets)),
      settings_(std::move(settings)),
      started_(settings_.world.fixedNow.value_or(foundation::Clock::now())) {
  // Every request names its locale and zone, so that the page's controls start from the ones
  // drawn with: the environment's when the run names none.
  if (!settings_.world.locale) settings_.world.locale = foundation::Locale::current();
  if (!settings_.world.timeZone) settings_.world.timeZone = foundation::TimeZone::current();
}

std::vector<FileWatcher::Tree> PreviewSite::followedTrees() const {
  constexpr int kStoreDepth = 3;  // <root>/<suite>/Library/Preferences
  std::vector<FileWatcher::Tree> trees{{settings_.world.containersRoot, kStoreDepth}};
  for (const auto& [name, root] : settings_.scenarios) trees.push_back({root, kStoreDepth});
  if (settings_.stateFile) {
    trees.push_back({std::filesystem::absolute(*settings_.stateFile).parent_path(), 0});
  }
  return trees;
}

bool PreviewSite::stateFileEditable() const {
  return settings_.stateFile && activity_ != nullptr && activity_->stateRecordAt &&
         isWithin(*settings_.stateFile, settings_.world.containersRoot);
}

HttpResponse PreviewSite::answer(const HttpRequest& request) {
  HttpResponse response;
  try {
    response = route(request);
  } catch (const std::exception& error) {
    response = text(500, std::string("the preview failed: ") + error.what());
  } catch (...) {
    response = text(500, "the preview failed");
  }
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Frame-Options", "DENY");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  return response;
}

HttpResponse PreviewSite::route(const HttpRequest& request) {
  // A page of another site whose name was rebound to the loopback still sends its own name.
  const auto host = request.header("Host");
  if (!host || foundation::ascii::lowercased(*host) != settings_.authority) {
    return text(403, "this preview answers only at http://" + settings_.authority + "/");
  }

  const bool reading = request.method == "GET" || request.method == "HEAD";
  const auto only = [&](std::string_view method) -> std::optional<HttpResponse> {
    if (method == "GET" ? reading : request.method == method) return std::nullopt;
    HttpResponse refused = text(405, "use " + std::string(method) + " for " + request.path);
    refused.headers.emplace_back("Allow", method == "GET" ? "GET, HEAD" : std::string(method));
    return refused;
  };

  if (request.path == "/" || request.path == "/index.html") {
    if (auto refused = only("GET")) return *refused;
    std::string page(previewPageHtml);
    const std::string placeholder = "{{token}}";
    page.replace(page.find(placeholder), placeholder.size(), settings_.token);
    HttpResponse response{.contentType = "text/html; charset=utf-8", .body = std::move(page)};
    response.headers.emplace_back(
        "Content-Security-Policy",
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    return response;
  }
  if (request.path == "/preview.js") {
    if (auto refused = only("GET")) return *refused;
    return {.contentType = "text/javascript; charset=utf-8", .body = std::string(previewScript)};
  }
  if (request.path == "/preview.css") {
    if (auto refused = only("GET")) return *refused;
    return {.contentType = "text/css; charset=utf-8", .body = std::string(previewStyle)};
  }
  if (request.path == "/api/config") {
    if (auto refused = only("GET")) return *refused;
    return config();
  }
  if (request.path == "/api/render" || request.path == "/api/inspect") {
    if (auto refused = only("GET")) return *refused;
    return draw(request, request.path == "/api/inspect");
  }
  if (request.path == "/api/sweep") {
    if (auto refused = only("GET")) return *refused;
    return sweeps(request);
  }
  if (request.path == "/api/doctor") {
    if (auto refused = only("GET")) return *refused;
    return doctor(request);
  }
  if (request.path == "/api/store") {
    if (reading) return stores(request);
    if (auto refused = only("POST")) return *refused;
  } else if (request.path == "/api/state") {
    if (reading) return state();
    if (auto refused = only("POST")) return *refused;
  } else if (request.path == "/api/events") {
    if (auto refused = only("GET")) return *refused;
    return {.eventStream = true};
  } else {
    return text(404, "no such page: " + request.path);
  }

  // Changes: only from the page this run served. A page of another origin can neither read the
  // token nor send this header without a preflight, which no route here answers.
  const auto token = request.header("X-Toval-Token");
  if (!token || !sameSecret(*token, settings_.token)) {
    return jsonError(403, "a change needs the token of the page this preview served");
  }
  if (const auto origin = request.header("Origin");
      origin && *origin != "http://" + settings_.authority) {
    return jsonError(403, "a change must come from the preview's own page");
  }
  const auto type = request.header("Content-Type");
  if (!type || type->rfind("application/json", 0) != 0) {
    return jsonError(415, "a change is a JSON body (Content-Type: application/json)");
  }
  return request.path == "/api/store" ? editStore(request) : editCheckIn(request);
}

HttpResponse PreviewSite::config() const {
  const HostWorld& world = settings_.world;
  ordered_json devices = ordered_json::array();
  for (const Device& device : supportedDevices()) {
    devices.push_back(
        {{"name", std::string(device.name)}, {"dynamicIsland", device.dynamicIsland.has_value()}});
  }
  ordered_json textSizes = ordered_json::array();
  for (int size = 0; size <= static_cast<int>(ui::DynamicTypeSize::accessibility5); ++size) {
    textSizes.push_back(std::string(ui::nameOf(static_cast<ui::DynamicTypeSize>(size))));
  }
  ordered_json scenarios = ordered_json::array();
  for (const auto& [name, root] : settings_.scenarios) scenarios.push_back(name);
  ordered_json surfaces = ordered_json::array();
  if (home_ != nullptr) {
    for (const ui::WidgetFamily family : home_->supportedFamilies) {
      const std::string name(ui::nameOf(family));
      surfaces.push_back({{"name", name == "systemSmall" ? "small" : "medium"},
                          {"group", "home"},
                          {"title", name}});
    }
  }
  if (activity_ != nullptr) {
    for (const auto presentation :
         {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
          ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
          ActivityPresentation::minimal}) {
      surfaces.push_back({{"name", std::string(nameOf(presentation))},
                          {"group", "activity"},
                          {"title", std::string(nameOf(presentation))},
                          {"island", presentation != ActivityPresentation::lockScreen}});
    }
  }
  ordered_json versions = ordered_json::array();
  for (const char* version : {"16.4", "17.0", "18.0"}) {
    versions.push_back(foundation::OperatingSystemVersion::parse(version)->string());
  }
  // The check-in the page starts from: two hours before the clock, on the minute.
  const double start = std::floor((started_.timeIntervalSinceReferenceDate() - 2 * 3600) / 60) * 60;
  return json({
      {"surfaces", surfaces},
      {"devices", devices},
      {"textSizes", textSizes},
      {"schemes", {"light", "dark"}},
      {"versions", versions},
      {"locales", {"ar", "ar_SA", "ar_EG", "en_US", "en_GB", "fr_FR", "he_IL", "fa_IR", "ur_PK"}},
      {"timeZones",
       {"Asia/Riyadh", "Asia/Dubai", "Africa/Cairo", "Europe/London", "America/New_York",
        "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}},
      {"scenarios", scenarios},
      {"clockRange", kClockRange},
      {"defaults",
       {{"device", std::string(world.device->name)},
        {"os", world.systemVersion.string()},
        {"scheme", world.colorScheme == ui::ColorScheme::dark ? "dark" : "light"},
        {"textSize", std::string(ui::nameOf(world.textSize))},
        {"locale", world.locale ? world.locale->identifier() : ""},
        {"timeZone", world.timeZone ? world.timeZone->identifier() : ""},
        {"checkIn", foundation::Date(start).iso8601String()},
        {"elapsed", started_.timeIntervalSinceReferenceDate() - start}}},
      {"containers", world.containersRoot.string()},
      {"stateFile",
       settings_.stateFile ? ordered_json(settings_.stateFile->string()) : ordered_json(nullptr)},
      {"stateEditable", stateFileEditable()},
  });
}

std::shared_ptr<const ui::StringTable> PreviewSite::stringTable(const std::string& locale) {
  const std::lock_guard lock(stringTablesLock_);
  auto& table = stringTables_[locale];
  if (!table) table = ui::loadStringTable(stringsBundle(), locale);
  return table;
}

std::variant<PreviewSite::Asked, Refusal> PreviewSite::asked(const HttpRequest& request,
                                                             bool drawsActivity) {
  // The world the controls ask for: each control the global option of the same name.
  Asked asked{.world = settings_.world};
  HostWorld& world = asked.world;
  const auto given = [&](const char* name) -> std::optional<std::string> {
    auto value = request.parameter(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
  };
  try {
    world = worldFrom({.locale = given("locale"),
                       .timeZone = given("timeZone"),
                       .device = given("device"),
                       .os = given("os"),
                       .scheme = given("scheme"),
                       .textSize = given("textSize")},
                      std::move(world));
  } catch (const WorldSettingError& error) {
    constexpr std::pair<WorldSetting, const char*> controls[] = {
        {WorldSetting::locale, "locale"}, {WorldSetting::timeZone, "timeZone"},
        {WorldSetting::device, "device"}, {WorldSetting::os, "os"},
        {WorldSetting::scheme, "scheme"}, {WorldSetting::textSize, "textSize"}};
    const auto* control = std::find_if(std::begin(controls), std::end(controls),
                                       [&](const auto& c) { return c.first == error.setting(); });
    return Refusal{400, std::string(control->second) + ": " + error.what()};
  }
  if (const auto scenario = given("scenario")) {
    const auto found = std::find_if(settings_.scenarios.begin(), settings_.scenarios.end(),
                                    [&](const auto& named) { return named.first == *scenario; });
    if (found == settings_.scenarios.end()) {
      return Refusal{400, "scenario: unknown scenario \"" + *scenario + "\""};
    }
    world.containersRoot = found->second;
  }
  std::optional<foundation::Date> checkIn;
  if (const auto instant = given("checkIn")) {
    checkIn = foundation::Date::fromISO8601(*instant);
    if (!checkIn) return Refusal{400, "checkIn: \"" + *instant + "\" is not an ISO-8601 instant"};
  }
  double elapsed = 0;
  if (const auto seconds = given("elapsed")) {
    const auto [end, error] =
        std::from_chars(seconds->data(), seconds->data() + seconds->size(), elapsed);
    if (error != std::errc() || end != seconds->data() + seconds->size() ||
        !std::isfinite(elapsed) || elapsed < 0 || elapsed > kClockRange) {
      return Refusal{400, "elapsed: \"" + *seconds + "\" is not a number of seconds from 0 to " +
                              std::to_string(static_cast<int>(kClockRange))};
    }
  }
  if (checkIn) {
    world.fixedNow = checkIn->addingTimeInterval(elapsed);
  } else if (!world.fixedNow) {
    world.fixedNow = foundation::Clock::now();
  }

  if (drawsActivity) {
    if (activity_ == nullptr) return Refusal{404, "the extension offers no Live Activity"};
    if (settings_.stateFile) {
      auto read = readStateFile(*settings_.stateFile);
      if (auto* refusal = std::get_if<Refusal>(&read)) return std::move(*refusal);
      asked.record = std::get<std::string>(std::move(read));
    } else if (activity_->stateRecordAt) {
      if (!checkIn) return Refusal{400, "checkIn: give the check-in instant"};
      asked.record = activity_->stateRecordAt(*checkIn);
    } else {
      return Refusal{422, "this activity's state is not made from an instant; use --state"};
    }
  }
  return asked;
}

HttpResponse PreviewSite::draw(const HttpRequest& request, bool inspecting) {
  const auto refuse = [&](int status, const std::string& message) {
    return inspecting ? jsonError(status, message) : text(status, message);
  };
  const std::string surface = request.parameter("surface").value_or("");
  if (std::find(std::begin(kSurfaces), std::end(kSurfaces), surface) == std::end(kSurfaces)) {
    return refuse(400, "surface: unknown surface \"" + surface + "\"");
  }
  const bool widget = surface == "small" || surface == "medium";
  if (widget && home_ == nullptr) return refuse(404, "the extension offers no home widget");
  auto parsed = asked(request, !widget);
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return refuse(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);

  Surface drawn;
  a.world.stringTable = stringTable(a.world.effectiveLocale().identifier());
  try {
    if (widget) {
      const ui::WidgetFamily family =
          surface == "small" ? ui::WidgetFamily::systemSmall : ui::WidgetFamily::systemMedium;
      drawn = drawWidget(entryFor(*home_, EntryKind::timeline, family, a.world), family, a.world);
    } else {
      drawn = drawActivity(presentationsFor(*activity_, a.record, a.world),
                           *activityPresentationNamed(surface), a.world);
    }
  } catch (const RequestError& error) {
    return refuse(422, error.what());
  }
  if (inspecting) return {.contentType = "application/json", .body = inspectionJson(drawn)};
  return {.contentType = "image/png", .body = encode(drawn, ImageFormat::png)};
}

HttpResponse PreviewSite::sweeps(const HttpRequest& request) {
  auto parsed = asked(request, true);
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return jsonError(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);
  std::vector<ActivityPresentation> chosen{ActivityPresentation::lockScreen};
  if (a.world.device->dynamicIsland) {
    chosen.insert(chosen.end(),
                  {ActivityPresentation::expanded, ActivityPresentation::compactLeading,
                   ActivityPresentation::compactTrailing, ActivityPresentation::minimal});
  }
  ordered_json answer = ordered_json::array();
  a.world.stringTable = stringTable(a.world.effectiveLocale().identifier());
  try {
    const auto presentations = presentationsFor(*activity_, a.record, a.world);
    for (const PresentationSweep& swept :
         sweep(presentations, chosen, SweepRange{0, kClockRange}, a.world)) {
      ordered_json frames = ordered_json::array();
      for (const SweepFrame& frame : swept.frames) {
        frames.push_back(
            {{"elapsed", frame.elapsed}, {"fits", frame.fits}, {"misfit", frame.misfit}});
      }
      answer.push_back(
          {{"presentation", std::string(nameOf(swept.presentation))}, {"frames", frames}});
    }
  } catch (const RequestError& error) {
    return jsonError(422, error.what());
  }
  return json({{"sweeps", answer}});
}

HttpResponse PreviewSite::doctor(const HttpRequest& request) {
  auto parsed = asked(request, settings_.stateFile.has_value());
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return jsonError(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);
  std::vector<widgetkit::Finding> findings;
  {
    const foundation::WorldScope scope(a.world.threadWorld());
    if (home_ != nullptr && home_->diagnostics) findings = home_->diagnostics();
    if (settings_.stateFile && activity_->stateDiagnostics) {
      const auto found = activity_->stateDiagnostics(a.record, *a.world.fixedNow);
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  return {.contentType = "application/json", .body = findingsJson(findings)};
}

HttpResponse PreviewSite::stores(const HttpRequest& request) {
  std::filesystem::path root = settings_.world.containersRoot;
  const std::string scenario = request.parameter("scenario").value_or("");
  if (!scenario.empty()) {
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
  for (const auto& item : std::filesystem::directory_iterator(root, error)) {
    const std::string name = item.path().filename().string();
    if (item.is_directory(error) && foundation::UserDefaults::isValidSuiteName(name)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxListedSuites) names.resize(kMaxListedSuites);
  {
    HostWorld world = settings_.world;
    world.containersRoot = root;
    const foundation::WorldScope scope(world.threadWorld());
    for (const std::string& name : names) suites.push_back(describeSuite(name));
  }
  ordered_json answer = {
      {"root", root.string()}, {"editable", scenario.empty()}, {"suites", suites}};
  if (error && !std::filesystem::exists(root)) {
    answer["problem"] = "the containers root " + root.string() + " does not exist yet";
  }
  return json(answer);
}

HttpResponse PreviewSite::state() {
  ordered_json answer = {
      {"file", nullptr}, {"editable", false}, {"checkIn", nullptr}, {"problem", nullptr}};
  if (!settings_.stateFile || activity_ == nullptr) return json(answer);
  answer["file"] = settings_.stateFile->string();
  answer["editable"] = stateFileEditable();
  auto read = readStateFile(*settings_.stateFile);
  if (const auto* refusal = std::get_if<Refusal>(&read)) {
    answer["problem"] = refusal->message;
    return json(answer);
  }
  const std::string record = std::get<std::string>(std::move(read));
  // The check-in the clock counts from: where the activity's timers start.
  std::optional<widgetkit::ActivityPresentations> presentations;
  try {
    presentations = presentationsFor(*activity_, record, settings_.world);
  } catch (const RequestError& error) {
    answer["problem"] = error.what();
    return json(answer);
  }
  try {
    answer["checkIn"] = timerStart(*presentations, settings_.world).iso8601String();
  } catch (const RequestError&) {
    // No timer to count from: the page keeps its own check-in.
  }
  return json(answer);
}

HttpResponse PreviewSite::editStore(const HttpRequest& request) {
  const auto body = ordered_json::parse(request.body, nullptr, false);
  if (!body.is_object()) return jsonError(400, "a store change is a JSON object");
  const auto field = [&](const char* name) -> std::optional<std::string> {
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
    const foundation::WorldScope scope(settings_.world.threadWorld());
    status = settings_.runDefaults(arguments, out, err);
  }
  if (status != 0) {
    std::string message = err.str();
    const std::string prefix = "toval-widgets: error: ";
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return jsonError(status == 2 ? 400 : 422, message);
  }
  return json({{"ok", true}});
}

HttpResponse PreviewSite::editCheckIn(const HttpRequest& request) {
  if (!stateFileEditable()) {
    return jsonError(403, settings_.stateFile
                              ? "the state file is outside the containers root, so the preview "
                                "does not write it"
                              : "the preview was started without --state");
  }
  const auto body = ordered_json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("checkIn") || !body["checkIn"].is_string()) {
    return jsonError(400, "a check-in change is {\"checkIn\": \"ISO-8601\"}");
  }
  const std::string text = body["checkIn"].get<std::string>();
  const auto instant = foundation::Date::fromISO8601(text);
  if (!instant) return jsonError(400, "checkIn: \"" + text + "\" is not an ISO-8601 instant");
  writeFileAtomically(*settings_.stateFile, activity_->stateRecordAt(*instant));
  return json({{"ok", true}});
}

}  // namespace host
