#include "workbench/time/simulation.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/foundation/markup_text.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/render/drawing_engine.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/json_output.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/time/strip.hpp"

namespace host {
namespace {

using foundation::Date;
using foundation::markupEscaped;
using nlohmann::ordered_json;
using widgetkit::ErasedEntry;
using widgetkit::ErasedTimeline;

// The entry a timeline shows at `at`: the latest one dated no later, or the first before any.
const ErasedEntry& entryInForce(const ErasedTimeline& timeline, Date at) {
  const ErasedEntry* shown = &timeline.entries.front();
  for (const ErasedEntry& entry : timeline.entries) {
    if (entry.date <= at && shown->date <= entry.date) shown = &entry;
  }
  return *shown;
}

// Whether two entries show the same, their dates aside: an entry made a minute later of the same
// store is not stale.
bool showsTheSame(const ErasedEntry& a, const ErasedEntry& b) {
  const auto undated = [](const ErasedEntry& entry) {
    std::vector<widgetkit::EntryField> fields;
    for (const auto& field : entry.fields) {
      if (!std::holds_alternative<Date>(field.value)) fields.push_back(field);
    }
    return fields;
  };
  return undated(a) == undated(b);
}

// When the host comes back for a new timeline made at `madeAt`, if ever.
std::optional<Date> nextReload(const ErasedTimeline& timeline, Date madeAt) {
  const Date soonest = madeAt.addingTimeInterval(minimumReloadInterval);
  switch (timeline.policy.kind()) {
    case widgetkit::TimelineReloadPolicy::Kind::after:
      return std::max(*timeline.policy.date(), soonest);
    case widgetkit::TimelineReloadPolicy::Kind::atEnd: {
      Date last = timeline.entries.front().date;
      for (const ErasedEntry& entry : timeline.entries) last = std::max(last, entry.date);
      return std::max(last, soonest);
    }
    case widgetkit::TimelineReloadPolicy::Kind::never:
      return std::nullopt;
  }
  return std::nullopt;
}

void apply(const StoreEvent& event, const SimulationRequest& request, const HostWorld& world) {
  if (event.action == StoreEvent::Action::reload) return;
  std::filesystem::create_directories(world.containersRoot / request.suite);
  auto store = foundation::UserDefaults::open(request.suite);
  if (!store) throw RequestError("the suite " + request.suite + " cannot be opened for writing");
  for (const auto& [key, value] : event.writes) store->set(key, value);
  for (const std::string& key : event.keys) store->removeObject(key);
}

const char* nameOf(Reload::Reason reason) {
  switch (reason) {
    case Reload::Reason::start:
      return "start";
    case Reload::Reason::policy:
      return "policy";
    case Reload::Reason::event:
      return "event";
  }
  return "";
}

// "09:30:00Z": the time of day the day's pictures are told apart by.
std::string timeOfDay(Date at) {
  return at.iso8601String().substr(11, 8) + "Z";
}

std::string indexHtml(const ordered_json& simulation) {
  const double from =
      Date::fromISO8601(simulation["from"].get<std::string>())->timeIntervalSinceReferenceDate();
  const double to =
      Date::fromISO8601(simulation["to"].get<std::string>())->timeIntervalSinceReferenceDate();
  const auto percent = [&](const ordered_json& iso) {
    const double at = Date::fromISO8601(iso.get<std::string>())->timeIntervalSinceReferenceDate();
    char text[16];
    std::snprintf(text, sizeof text, "%.3f%%", to > from ? (at - from) / (to - from) * 100 : 0.0);
    return std::string(text);
  };
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>A day of the home widget</title>\n<style>\n"
       << "body{font-family:system-ui,'Noto Sans',sans-serif;margin:24px;background:#f2f2f7;"
          "color:#1c1c1e}\n"
       << ".day{position:relative;height:56px;background:#fff;border-radius:8px;margin:16px 0 "
          "110px}\n"
       << ".stale{position:absolute;top:0;bottom:0;background:rgba(220,40,40,.3)}\n"
       << ".reload{position:absolute;top:0;bottom:0;width:2px;background:#1c1c1e}\n"
       << ".reload span{position:absolute;top:62px;left:-7px;font-size:11px;white-space:nowrap;"
          "writing-mode:vertical-rl}\n"
       << "table{border-collapse:collapse;background:#fff}\n"
       << "td,th{padding:6px 10px;border-bottom:1px solid #ddd;text-align:left;font-size:13px;"
          "vertical-align:top}\n"
       << "td img{width:240px;height:auto}\ncode{font-size:12px;word-break:break-all}\n"
       << "</style>\n</head>\n<body>\n<h1>A day of the home widget</h1>\n<p>"
       << markupEscaped(simulation["family"].get<std::string>()) << ", "
       << markupEscaped(simulation["from"].get<std::string>()) << " to "
       << markupEscaped(simulation["to"].get<std::string>()) << ": " << simulation["reloads"].size()
       << " reloads, stale for " << compactJson(simulation["staleSeconds"]) << " s in "
       << simulation["stale"].size() << " windows (red).</p>\n<div class=\"day\">\n";
  for (const ordered_json& window : simulation["stale"]) {
    html << "<div class=\"stale\" style=\"left:" << percent(window["from"]) << ";right:calc(100% - "
         << percent(window["to"]) << ")\" title=\""
         << markupEscaped(window["from"].get<std::string>()) << " to "
         << markupEscaped(window["to"].get<std::string>()) << "\"></div>\n";
  }
  for (const ordered_json& reload : simulation["reloads"]) {
    html << "<div class=\"reload\" style=\"left:" << percent(reload["at"]) << "\"><span>"
         << markupEscaped(timeOfDay(*Date::fromISO8601(reload["at"].get<std::string>()))) << " "
         << markupEscaped(reload["reason"].get<std::string>()) << "</span></div>\n";
  }
  html << "</div>\n<h2>Reloads</h2>\n<table>\n<tr><th>at</th><th>reason</th><th>entry</th>"
       << "<th>widget</th></tr>\n";
  for (const ordered_json& reload : simulation["reloads"]) {
    html << "<tr><td>" << markupEscaped(reload["at"].get<std::string>()) << "</td><td>"
         << markupEscaped(reload["reason"].get<std::string>()) << "</td><td><code>"
         << markupEscaped(compactJson(reload["entry"])) << "</code></td><td><img src=\""
         << markupEscaped(reload["image"].get<std::string>()) << "\" alt=\"the widget at "
         << markupEscaped(reload["at"].get<std::string>()) << "\"></td></tr>\n";
  }
  html << "</table>\n<h2>Stale windows</h2>\n<table>\n<tr><th>from</th><th>to</th><th>seconds</th>"
       << "<th>shown</th><th>stored</th></tr>\n";
  for (const ordered_json& window : simulation["stale"]) {
    html << "<tr><td>" << markupEscaped(window["from"].get<std::string>()) << "</td><td>"
         << markupEscaped(window["to"].get<std::string>()) << "</td><td>"
         << compactJson(window["seconds"]) << "</td><td><code>"
         << markupEscaped(compactJson(window["shown"])) << "</code></td><td><code>"
         << markupEscaped(compactJson(window["stored"])) << "</code></td></tr>\n";
  }
  html << "</table>\n<h2>Filmstrip</h2>\n<img src=\""
       << markupEscaped(simulation["filmstrip"].get<std::string>())
       << "\" alt=\"every reload of the day\" style=\"max-width:100%\">\n</body>\n</html>\n";
  return html.str();
}

}  // namespace

Simulation simulate(const widgetkit::StaticWidgetDescription& widget,
                    const SimulationRequest& request, const HostWorld& world) {
  const auto size = world.device->widgetSize(request.family);
  if (!size) {
    throw InputError("the device has no size for the " + std::string(ui::nameOf(request.family)) +
                     " family");
  }
  const widgetkit::TimelineProviderContext context{
      .family = request.family, .isPreview = false, .displaySize = *size};
  HostWorld now = world;
  const auto askTimeline = [&] {
    ErasedTimeline timeline = widget.timeline(context);
    if (timeline.entries.empty()) throw RequestError("the provider's timeline has no entry");
    return timeline;
  };

  // Each instant at which something happens starts a segment: what is shown, and what a reload
  // then would show.
  struct Segment {
    Date from;
    ErasedEntry shown;
    ErasedEntry stored;
  };
  std::vector<Segment> segments;
  Simulation simulation;
  std::optional<ErasedTimeline> current;
  std::optional<Date> policyReload;
  std::size_t nextEvent = 0;
  for (Date at = request.from;;) {
    // The app writes, the provider reads and the widget is drawn in the world of this instant.
    now.fixedNow = at;
    const foundation::WorldScope scope(now.threadWorld());
    bool asked = false;
    for (; nextEvent < request.events.size() && request.events[nextEvent].at == at; ++nextEvent) {
      apply(request.events[nextEvent], request, now);
      asked = asked || request.events[nextEvent].action == StoreEvent::Action::reload;
    }
    ErasedTimeline fresh = askTimeline();
    std::optional<Reload::Reason> reason;
    if (!current) {
      reason = Reload::Reason::start;
    } else if (asked) {
      reason = Reload::Reason::event;
    } else if (policyReload && *policyReload == at) {
      reason = Reload::Reason::policy;
    }
    if (reason) {
      current = fresh;
      policyReload = nextReload(*current, at);
      const ErasedEntry& entry = entryInForce(*current, at);
      simulation.reloads.push_back({at, *reason, entry, drawWidget(entry, request.family, now)});
    }
    segments.push_back({at, entryInForce(*current, at), entryInForce(fresh, at)});

    // The next instant: an event, the policy's reload, or the shown timeline's next entry.
    std::optional<Date> next;
    const auto consider = [&](Date candidate) {
      if (at < candidate && (!next || candidate < *next)) next = candidate;
    };
    if (nextEvent < request.events.size()) consider(request.events[nextEvent].at);
    if (policyReload) consider(*policyReload);
    for (const ErasedEntry& entry : current->entries) consider(entry.date);
    if (!next || request.to < *next) break;
    at = *next;
  }

  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    const Date end = i + 1 < segments.size() ? segments[i + 1].from : request.to;
    if (!(segment.from < end) || showsTheSame(segment.shown, segment.stored)) continue;
    StaleWindow* last = simulation.stale.empty() ? nullptr : &simulation.stale.back();
    if (last != nullptr && last->to == segment.from && showsTheSame(last->shown, segment.shown) &&
        showsTheSame(last->stored, segment.stored)) {
      last->to = end;
    } else {
      simulation.stale.push_back({segment.from, end, segment.shown, segment.stored});
    }
  }
  for (const StaleWindow& window : simulation.stale) {
    simulation.staleSeconds +=
        window.to.timeIntervalSinceReferenceDate() - window.from.timeIntervalSinceReferenceDate();
  }
  return simulation;
}

void writeSimulation(const Simulation& simulation, const SimulationRequest& request,
                     const std::filesystem::path& out, std::ostream& progress) {
  std::filesystem::create_directories(out);
  ordered_json reloads = ordered_json::array();
  std::vector<StripPicture> strip;
  for (std::size_t i = 0; i < simulation.reloads.size(); ++i) {
    const Reload& reload = simulation.reloads[i];
    std::string time = timeOfDay(reload.at);
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu", i);
    const std::string image = std::string("reload-") + prefix + "-" + time + ".png";
    writeFileAtomically(out / image, encode(reload.surface, ImageFormat::png));
    progress << "[" << i + 1 << "/" << simulation.reloads.size() << "] " << image << "\n";
    reloads.push_back({{"at", reload.at.iso8601String()},
                       {"reason", nameOf(reload.reason)},
                       {"entry", entryValue(reload.entry)},
                       {"image", image}});
    strip.push_back({&reload.surface, timeOfDay(reload.at) + "  " + nameOf(reload.reason)});
  }
  ordered_json stale = ordered_json::array();
  for (const StaleWindow& window : simulation.stale) {
    stale.push_back({{"from", window.from.iso8601String()},
                     {"to", window.to.iso8601String()},
                     {"seconds", window.to.timeIntervalSinceReferenceDate() -
                                     window.from.timeIntervalSinceReferenceDate()},
                     {"shown", entryValue(window.shown)},
                     {"stored", entryValue(window.stored)}});
  }
  const Surface filmstrip = stripOf(strip);
  writeFileAtomically(out / "filmstrip.png", render::drawingEngine().painter().encodePng(
                                                 filmstrip.drawing, filmstrip.size, stripScale));
  const ordered_json json = {{"family", std::string(ui::nameOf(request.family))},
                             {"from", request.from.iso8601String()},
                             {"to", request.to.iso8601String()},
                             {"reloads", std::move(reloads)},
                             {"stale", std::move(stale)},
                             {"staleSeconds", simulation.staleSeconds},
                             {"filmstrip", "filmstrip.png"}};
  writeFileAtomically(out / "simulation.json", printedJson(json));
  writeFileAtomically(out / "index.html", indexHtml(json));
  progress << (out / "index.html").string() << "\n";
}

}  // namespace host
