/*
 * Takes each request through one funnel: answer calls route, turns whatever it throws into a 500
 * and adds the security headers. Route first checks the Host, then matches the path and method,
 * and hands the panels' work to methods defined in the sibling files. Reads return from their own
 * branch; a POST to the store or the state falls through to the token, Origin and Content-Type
 * checks, which must all pass before an edit runs. The small answer builders at the top are shared
 * with those sibling files.
 */
#include "workbench/preview/preview_site.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/clock.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/preview/preview_page.hpp"
#include "workbench/preview/preview_token.hpp"

namespace host {
namespace preview_answers {

using nlohmann::ordered_json;

// Ends the message with a newline and leaves the content type at HttpResponse's default.
HttpResponse text(int status, std::string message) {
  return {.status = status, .body = std::move(message) + "\n"};
}

HttpResponse json(const ordered_json& value, int status) {
  return {.status = status, .contentType = "application/json", .body = compactJson(value)};
}

HttpResponse jsonError(int status, const std::string& message) {
  return json({{"error", message}}, status);
}

// Parses with exceptions turned off: malformed JSON gives a discarded value, for which is_object()
// is false, so a caller's check for an object also covers bad syntax.
ordered_json changeBody(const HttpRequest& request) {
  return ordered_json::parse(request.body, nullptr, false);
}

}  // namespace preview_answers

namespace {

using preview_answers::jsonError;
using preview_answers::text;

// Gives the first static widget, or null when there is none. The pointer leads into the caller's
// vector, which must outlive whoever keeps it.
const widgetkit::StaticWidgetDescription* findHome(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) return found;
  }
  return nullptr;
}

// The same search for the first activity, with the same borrowed pointer.
const widgetkit::ActivityWidgetDescription* findActivity(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&widget))
      return found;
  }
  return nullptr;
}

}  // namespace

// home_ and activity_ point into widgets, so the vector must outlive the site and stay unmoved.
// started_ reads the settings_ member because the parameter has been moved from by then; this
// relies on settings_ being declared before started_ in the class.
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

// Scenario roots get the same depth as the world's own root, since their stores are laid out
// alike.
std::vector<FileWatcher::Tree> PreviewSite::followedTrees() const {
  constexpr int kStoreDepth = 3;  // <root>/<suite>/Library/Preferences
  std::vector<FileWatcher::Tree> trees{{settings_.world.containersRoot, kStoreDepth}};
  for (const auto& [name, root] : settings_.scenarios) trees.push_back({root, kStoreDepth});
  if (settings_.stateFile) {
    // Made absolute first because a bare name such as "state.json" has an empty parent path, which
    // would name no folder to follow.
    trees.push_back({std::filesystem::absolute(*settings_.stateFile).parent_path(), 0});
  }
  return trees;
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
  // Added after the try block, so that refusals and 500s carry these headers as well as pages do.
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Frame-Options", "DENY");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  return response;
}

HttpResponse PreviewSite::route(const HttpRequest& request) {
  // A page of another site whose name was rebound to the loopback still sends its own name; a
  // second name beside it would pass a check of the first.
  const auto hosts = std::count_if(
      request.headers.begin(), request.headers.end(),
      [](const auto& field) { return foundation::ascii::lowercased(field.first) == "host"; });
  // Names are compared in lower case, so "Host" and "host" count as two. No Host at all passes
  // here and gets the 403 below.
  if (hosts > 1) return text(400, "a request names one Host");
  const auto host = request.header("Host");
  // The whole value must match, port included. Only the request's side is lowercased, so
  // settings_.authority has to be in lower case already.
  if (!host || foundation::ascii::lowercased(*host) != settings_.authority) {
    return text(403, "this preview answers only at http://" + settings_.authority + "/");
  }

  const bool reading = request.method == "GET" || request.method == "HEAD";
  // Gives nothing when the method is allowed, or the finished 405 when it is not. Asking for GET
  // lets HEAD through too: a PUT to /api/config is answered 405 with "Allow: GET, HEAD".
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
    // Fills in the first placeholder. The page has to contain one: without it find gives npos,
    // replace throws, and the page becomes a 500.
    page.replace(page.find(placeholder), placeholder.size(), settings_.token);
    HttpResponse response{.contentType = "text/html; charset=utf-8", .body = std::move(page)};
    // Scripts and styles load from this origin alone, so inline ones in the page would not run.
    // Images may also be blob: URLs, which lets the script show a picture it has fetched itself.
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
  // The store and the state each serve two uses of one path: a read returns at once, while a POST
  // leaves the chain and meets the checks below. A new route that changes something must fall
  // through in the same way, or it would skip them.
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
  // Checked when the header is sent; a request without an Origin rests on the token above. The
  // text "null" counts as an origin and is refused.
  if (const auto origin = request.header("Origin");
      origin && *origin != "http://" + settings_.authority) {
    return jsonError(403, "a change must come from the preview's own page");
  }
  const auto type = request.header("Content-Type");
  // Matches the start of the value, so that "application/json; charset=utf-8" is accepted.
  if (!type || type->rfind("application/json", 0) != 0) {
    return jsonError(415, "a change is a JSON body (Content-Type: application/json)");
  }
  // Just two paths get this far, so whatever is not the store is the state.
  return request.path == "/api/store" ? editStore(request) : editCheckIn(request);
}

}  // namespace host
