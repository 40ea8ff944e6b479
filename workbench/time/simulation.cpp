/*
 * Replays a stretch of a widget's life against its store and writes the result as pictures, a JSON
 * listing and an HTML page. simulate steps from one instant to the next: it applies the store
 * events due, asks the provider for a timeline, and notes what the host shows beside what a reload
 * would show. Where the two differ it records a stale window. writeSimulation then draws the
 * reloads into a staging folder, builds one JSON value that both the listing and the page are made
 * from, and commits the whole set last.
 */
#include "workbench/time/simulation.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string_view>

#include "platform/foundation/markup_text.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/render/drawing_engine.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/json_output.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/output/schema_version.hpp"
#include "workbench/time/staged_output.hpp"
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
  // The timeline must have an entry; simulate's askTimeline refuses empty ones before they get
  // here.
  const ErasedEntry* shown = &timeline.entries.front();
  for (const ErasedEntry& entry : timeline.entries) {
    // Because of `<=`, the later listed of two entries with the same date wins: with 09:00, 10:00
    // and 10:00, the one in force at 10:30 is the third.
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
      // Every field that holds a Date is dropped, whatever its name, so entries that differ only
      // in such fields count as the same. The rest are compared in their listed order.
      if (!std::holds_alternative<Date>(field.value)) fields.push_back(field);
    }
    return fields;
  };
  return undated(a) == undated(b);
}

// When the host comes back for a new timeline made at `madeAt`, if ever.
std::optional<Date> nextReload(const ErasedTimeline& timeline, Date madeAt) {
  // The floor for both dated policies: a provider that asks for a moment already past, or too
  // near, is asked again at `soonest` instead.
  const Date soonest = madeAt.addingTimeInterval(minimumReloadInterval);
  switch (timeline.policy.kind()) {
    case widgetkit::TimelineReloadPolicy::Kind::after:
      return std::max(*timeline.policy.date(), soonest);
    case widgetkit::TimelineReloadPolicy::Kind::atEnd: {
      // The end is the latest date among the entries, wherever it stands in the list. A timeline
      // whose only entry is dated `madeAt` therefore reloads at `soonest`.
      Date last = timeline.entries.front().date;
      for (const ErasedEntry& entry : timeline.entries) last = std::max(last, entry.date);
      return std::max(last, soonest);
    }
    case widgetkit::TimelineReloadPolicy::Kind::never:
      // With no date, only a reload event brings the host back during the simulation.
      return std::nullopt;
  }
  return std::nullopt;
}

// Performs one event on the suite's store. A reload event changes nothing here; simulate sees it
// for itself and takes the fresh timeline. It must run before the provider is asked at the same
// instant, or that timeline would miss the writes.
void apply(const StoreEvent& event, const SimulationRequest& request, const HostWorld& world) {
  if (event.action == StoreEvent::Action::reload) return;
  auto store = foundation::UserDefaults::open(request.suite);
  if (!store) {
    // The app's first write makes its container (in the private copy).
    std::filesystem::create_directories(world.containersRoot / request.suite);
    store = foundation::UserDefaults::open(request.suite);
  }
  if (!store) throw RequestError("the suite " + request.suite + " cannot be opened for writing");
  // Writes go before removals, so a key named in both ends up removed.
  for (const auto& [key, value] : event.writes) store->set(key, value);
  for (const std::string& key : event.keys) store->removeObject(key);
}

// These words go into simulation.json, the filmstrip's captions and the page, so changing one
// changes the output format.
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
  // In an ISO 8601 text with a four-digit year the date and its T take 11 characters, and the next
  // 8 are hours, minutes and seconds.
  return at.iso8601String().substr(11, 8) + "Z";
}

// The page's day: never narrower than this, so the labels placed for this width clear each
// other at any width (a gap between two instants only grows with the day's width).
constexpr double kNarrowestDay = 960;
constexpr double kLabelWidth = 112;  // "09:30:00Z policy" at 11 px is about 85 px
constexpr double kLabelGap = 6;
constexpr std::size_t kLanes = 4;
constexpr double kLaneHeight = 16;
constexpr double kFirstLane = 62;  // below the day's 56 px

struct ReloadLabel {
  std::string text;
  std::optional<std::size_t> lane;  // none: left out, the reload is too close to others
  bool endsAtTick = false;          // near the day's end the label is drawn to the tick's left
};

// Each label goes in the first lane where it clears the label before it; one that clears none
// is left out (its reload keeps its tick, its title and its row in the table).
std::vector<ReloadLabel> reloadLabels(const std::vector<std::pair<double, std::string>>& reloads) {
  // The reloads must come in time order, since a lane remembers only where its last label ends.
  // With ticks at 0, 48, 96 and 120 px, the first three take lanes 0, 1 and 2 (0 ends at 112), and
  // the fourth returns to lane 0 because 112 + 6 <= 120.
  std::vector<ReloadLabel> labels;
  // Starting one gap to the left of the day lets a label at 0 px fit an unused lane.
  std::vector<double> laneEnds(kLanes, -kLabelGap);
  for (const auto& [fraction, text] : reloads) {
    ReloadLabel label{text, std::nullopt, false};
    const double tick = fraction * kNarrowestDay;
    label.endsAtTick = tick + kLabelWidth > kNarrowestDay;
    // From just past 848 px a label would run over the day's end, so it is set to end at the right
    // edge of its 2 px tick: a tick at 900 has its label from 790 to 902. Such a label can start
    // left of the one before it, and the lane check still keeps the two apart.
    const double left = label.endsAtTick ? tick + 2 - kLabelWidth : tick;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      if (laneEnds[lane] + kLabelGap <= left) {
        label.lane = lane;
        laneEnds[lane] = left + kLabelWidth;
        break;
      }
    }
    // A label is added even when no lane took it, so that label i stays the label of reload i;
    // indexHtml pairs the two lists by index.
    labels.push_back(std::move(label));
  }
  return labels;
}

// "1 reload", "2 reloads".
std::string counted(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Builds the page from the value that is written as simulation.json, so the two cannot disagree.
// Each key read here must be present, as `[]` on a const JSON object does not allow for a missing
// one, and strings from it pass through markupEscaped before they enter the markup.
std::string indexHtml(const ordered_json& simulation) {
  const double from =
      Date::fromISO8601(simulation["from"].get<std::string>())->timeIntervalSinceReferenceDate();
  const double to =
      Date::fromISO8601(simulation["to"].get<std::string>())->timeIntervalSinceReferenceDate();
  const auto fraction = [&](const ordered_json& iso) {
    const double at = Date::fromISO8601(iso.get<std::string>())->timeIntervalSinceReferenceDate();
    // A range may have no length, and then everything sits at the left edge rather than being
    // divided by zero. In a range from midnight to midnight, 06:00 gives 0.25.
    return to > from ? (at - from) / (to - from) : 0.0;
  };
  const auto percent = [&](double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f%%", value * 100);
    return std::string(text);
  };
  // Over more than a day the time of day alone is ambiguous.
  const bool days = to - from > 86400;
  std::vector<std::pair<double, std::string>> ticks;
  for (const ordered_json& reload : simulation["reloads"]) {
    const std::string at = reload["at"].get<std::string>();
    // Characters 5 to 9 of the ISO text are month and day, 11 to 15 hour and minute. A range of
    // exactly one day still uses the time of day.
    const std::string when =
        days ? at.substr(5, 5) + " " + at.substr(11, 5) + "Z" : timeOfDay(*Date::fromISO8601(at));
    ticks.emplace_back(fraction(reload["at"]), when + " " + reload["reason"].get<std::string>());
  }
  const std::vector<ReloadLabel> labels = reloadLabels(ticks);
  const auto leftOut = std::count_if(labels.begin(), labels.end(),
                                     [](const ReloadLabel& label) { return !label.lane; });

  std::ostringstream html;
  // The labels hang below the 56 px day, outside its box, so its bottom margin has to hold them:
  // 62 + 4 * 16 - 56 + 16 = 86 px. More lanes or taller ones widen it by themselves.
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>A day of the home widget</title>\n<style>\n"
       << "body{font-family:system-ui,'Noto Sans',sans-serif;margin:24px;background:#f2f2f7;"
          "color:#1c1c1e}\n"
       << ".timeline{overflow-x:auto}\n"
       << ".day{position:relative;min-width:" << kNarrowestDay
       << "px;height:56px;background:#fff;border-radius:8px;margin:16px 0 "
       << kFirstLane + kLanes * kLaneHeight - 56 + 16 << "px}\n"
       << ".stale{position:absolute;top:0;bottom:0;min-width:3px;background:rgba(220,40,40,.45)}\n"
       << ".reload{position:absolute;top:0;bottom:0;width:2px;background:#1c1c1e}\n"
       << ".reload span{position:absolute;left:0;width:" << kLabelWidth
       << "px;overflow:hidden;white-space:nowrap;font-size:11px;line-height:" << kLaneHeight
       << "px}\n"
       << ".reload span.end{left:auto;right:0;text-align:right}\n"
       << "table{border-collapse:collapse;background:#fff}\n"
       << "td,th{padding:6px 10px;border-bottom:1px solid #ddd;text-align:left;font-size:13px;"
          "vertical-align:top}\n"
       << "td img{width:240px;height:auto}\ncode{font-size:12px;word-break:break-all}\n"
       << ".filmstrip{max-width:100%;display:block;margin-bottom:16px}\n"
       << "</style>\n</head>\n<body>\n<h1>A day of the home widget</h1>\n<p>"
       << markupEscaped(simulation["family"].get<std::string>()) << ", "
       << markupEscaped(simulation["from"].get<std::string>()) << " to "
       << markupEscaped(simulation["to"].get<std::string>()) << ": "
       << counted(simulation["reloads"].size(), "reload") << ", stale for "
       << compactJson(simulation["staleSeconds"]) << " s in "
       << counted(simulation["stale"].size(), "window") << " (red).";
  if (leftOut > 0) {
    html << " " << counted(static_cast<std::size_t>(leftOut), "label")
         << " of reloads too close to others left out; every reload is in the table below.";
  }
  html << "</p>\n<div class=\"timeline\">\n<div class=\"day\">\n";
  for (const ordered_json& window : simulation["stale"]) {
    const double start = fraction(window["from"]);
    // A short window is widened to 3 px to stay visible: 90 s of a day is 0.104%, about 1 px of
    // 960. The min() keeps a widened one at the day's end from sticking out on the right.
    html << "<div class=\"stale\" style=\"left:min(" << percent(start)
         << ", 100% - 3px);width:" << percent(fraction(window["to"]) - start) << "\" title=\""
         << markupEscaped(window["from"].get<std::string>()) << " to "
         << markupEscaped(window["to"].get<std::string>()) << "\"></div>\n";
  }
  // Drawn after the stale windows, so the ticks lie on top of the red.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ReloadLabel& label = labels[i];
    html << "<div class=\"reload\" style=\"left:" << percent(ticks[i].first) << "\" title=\""
         << markupEscaped(label.text) << "\">";
    if (label.lane) {
      html << "<span" << (label.endsAtTick ? " class=\"end\"" : "")
           << " style=\"top:" << kFirstLane + static_cast<double>(*label.lane) * kLaneHeight
           << "px\">" << markupEscaped(label.text) << "</span>";
    }
    html << "</div>\n";
  }
  html << "</div>\n</div>\n<h2>Reloads</h2>\n<table>\n<tr><th>at</th><th>reason</th>"
       << "<th>entry</th><th>widget</th></tr>\n";
  // The image is a bare file name, so the page finds its pictures only while it lies in the same
  // folder.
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
  html << "</table>\n<h2>Filmstrip</h2>\n";
  const ordered_json& pages = simulation["filmstripPages"];
  for (std::size_t i = 0; i < pages.size(); ++i) {
    html << "<img class=\"filmstrip\" src=\"" << markupEscaped(pages[i].get<std::string>())
         << "\" alt=\"the day's reloads, page " << i + 1 << " of " << pages.size() << "\">\n";
  }
  html << "</body>\n</html>\n";
  return html.str();
}

// The files of ours a simulation writes: its pictures and pages, its listing and page.
bool isSimulationFile(const std::string& name) {
  // Must accept each name writeSimulation makes, such as reload-03-093000Z.png or filmstrip-2.png;
  // one it misses would not be reported as an earlier run's file. The index may have more than two
  // digits, as the hundred-and-first reload is number 100. The whole name has to match, so one
  // with a folder in it is refused.
  static const std::regex pattern(
      R"(reload-[0-9]{2,}-[0-9]{6}Z\.png|filmstrip(-[0-9]+)?\.png|simulation\.json|index\.html)");
  return std::regex_match(name, pattern);
}

// What an earlier simulation wrote into `out`, as its simulation.json lists it; nothing when
// there is none of ours there.
std::vector<std::string> earlierSimulationFiles(const std::filesystem::path& out) {
  const auto listing = StagedOutput::earlierListing(out, "simulation.json");
  // A listing without a `reloads` array is not taken for one of ours, and then not even
  // simulation.json and index.html are claimed.
  if (!listing || !listing->is_object()) return {};
  const auto reloads = listing->find("reloads");
  if (reloads == listing->end() || !reloads->is_array()) return {};
  // These two are added by hand because the listing does not name them.
  std::vector<std::string> files = {"simulation.json", "index.html"};
  const auto add = [&](const nlohmann::json& name) {
    if (name.is_string() && isSimulationFile(name.get<std::string>())) files.push_back(name);
  };
  for (const nlohmann::json& reload : *reloads) {
    if (!reload.is_object()) continue;
    if (const auto image = reload.find("image"); image != reload.end()) add(*image);
  }
  // The first page is named both here and in `filmstripPages`, so filmstrip.png can be in the
  // result twice.
  if (const auto filmstrip = listing->find("filmstrip"); filmstrip != listing->end()) {
    add(*filmstrip);
  }
  if (const auto pages = listing->find("filmstripPages");
      pages != listing->end() && pages->is_array()) {
    for (const nlohmann::json& page : *pages) add(page);
  }
  return files;
}

}  // namespace

// Finds the suites by running the provider once at `at` and noting each one opened, in the order
// first opened; the timeline itself is thrown away. The hook goes on a copy of the world, so the
// caller's stays as it was.
std::vector<std::string> suitesRead(const widgetkit::StaticWidgetDescription& widget,
                                    ui::WidgetFamily family, Date at, const HostWorld& world) {
  const auto size = world.device->widgetSize(family);
  if (!size) {
    throw InputError("the device has no size for the " + std::string(ui::nameOf(family)) +
                     " family");
  }
  std::vector<std::string> suites;
  HostWorld probe = world;
  probe.fixedNow = at;
  probe.suiteOpening = [&suites, outer = world.suiteOpening](std::string_view suite) {
    // The caller's hook runs first, since it may have to bring the suite in before it is opened
    // (PrivateContainers does). If it throws, the suite is not noted.
    if (outer) outer(suite);
    if (std::find(suites.begin(), suites.end(), suite) == suites.end()) suites.emplace_back(suite);
  };
  const foundation::WorldScope scope(probe.threadWorld());
  widget.timeline({.family = family, .isPreview = false, .displaySize = *size});
  return suites;
}

// Jumps between the instants at which something can change instead of ticking through the range.
// `request.events` must be in time order with none before `request.from`: an event is applied only
// when the clock stands exactly on it, and one that is passed over would hold up all those after
// it.
Simulation simulate(const widgetkit::StaticWidgetDescription& widget,
                    const SimulationRequest& request, const HostWorld& world) {
  const auto size = world.device->widgetSize(request.family);
  if (!size) {
    throw InputError("the device has no size for the " + std::string(ui::nameOf(request.family)) +
                     " family");
  }
  const double length =
      request.to.timeIntervalSinceReferenceDate() - request.from.timeIntervalSinceReferenceDate();
  // Written as a negation so that a length that is not a number is refused too. A length of zero
  // is allowed and gives the starting reload and no stale window.
  if (!(length >= 0)) throw InputError("the range ends before it starts");
  if (length > longestSimulationDays * 86400.0) {
    throw InputError("the range is longer than " + std::to_string(longestSimulationDays) + " days");
  }
  const widgetkit::TimelineProviderContext context{
      .family = request.family, .isPreview = false, .displaySize = *size};
  HostWorld now = world;
  const auto askTimeline = [&] {
    ErasedTimeline timeline = widget.timeline(context);
    // entryInForce and nextReload both read the first entry without looking, so an empty timeline
    // has to stop here.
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
    // Everything due at this instant is applied before the provider is asked: two writes and a
    // reload at 09:30 give one reload that shows both writes.
    for (; nextEvent < request.events.size() && request.events[nextEvent].at == at; ++nextEvent) {
      apply(request.events[nextEvent], request, now);
      asked = asked || request.events[nextEvent].action == StoreEvent::Action::reload;
    }
    // The provider is asked at every instant, even when the host would not reload, because this
    // answer is what the shown entry is measured against.
    ErasedTimeline fresh = askTimeline();
    std::optional<Reload::Reason> reason;
    // One instant gives at most one reload. When a reload event falls on the policy's own date,
    // the event is named as the reason.
    if (!current) {
      reason = Reload::Reason::start;
    } else if (asked) {
      reason = Reload::Reason::event;
    } else if (policyReload && *policyReload == at) {
      reason = Reload::Reason::policy;
    }
    if (reason) {
      current = fresh;
      // Any reload replaces the pending policy date, so one brought on by an event also cancels
      // the date the older timeline had set.
      policyReload = nextReload(*current, at);
      const ErasedEntry& entry = entryInForce(*current, at);
      simulation.reloads.push_back({at, *reason, entry, drawWidget(entry, request.family, now)});
    }
    // After a reload `current` is `fresh`, so the two entries are the same and the segment cannot
    // be stale.
    segments.push_back({at, entryInForce(*current, at), entryInForce(fresh, at)});

    // The next instant: an event, the policy's reload, or the shown timeline's next entry.
    std::optional<Date> next;
    const auto consider = [&](Date candidate) {
      // Only instants strictly after `at` count, so the clock moves forward on each pass and an
      // entry already in force cannot hold it in place.
      if (at < candidate && (!next || candidate < *next)) next = candidate;
    };
    if (nextEvent < request.events.size()) consider(request.events[nextEvent].at);
    if (policyReload) consider(*policyReload);
    for (const ErasedEntry& entry : current->entries) consider(entry.date);
    // An instant exactly at `request.to` is still played: a reload there is recorded, though its
    // segment has no length.
    if (!next || request.to < *next) break;
    at = *next;
  }

  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    // A segment lasts until the next one starts, and the last until the range ends.
    const Date end = i + 1 < segments.size() ? segments[i + 1].from : request.to;
    if (!(segment.from < end) || showsTheSame(segment.shown, segment.stored)) continue;
    StaleWindow* last = simulation.stale.empty() ? nullptr : &simulation.stale.back();
    // Adjoining segments with the same difference become one window. If a write at 09:00 makes the
    // widget stale, an unrelated one follows at 09:10 and the policy reloads at 09:30, the result
    // is one window of 1800 s, with the entries of its first segment.
    if (last != nullptr && last->to == segment.from && showsTheSame(last->shown, segment.shown) &&
        showsTheSame(last->stored, segment.stored)) {
      last->to = end;
    } else {
      simulation.stale.push_back({segment.from, end, segment.shown, segment.stored});
    }
  }
  // The windows do not overlap, so no second is counted twice.
  for (const StaleWindow& window : simulation.stale) {
    simulation.staleSeconds +=
        window.to.timeIntervalSinceReferenceDate() - window.from.timeIntervalSinceReferenceDate();
  }
  return simulation;
}

void writeSimulation(const Simulation& simulation, const SimulationRequest& request,
                     const std::filesystem::path& out, std::ostream& progress) {
  StagedOutput staged(out, "simulate");
  const std::filesystem::path& folder = staged.folder();
  std::vector<StripPicture> strip;
  // The strip keeps pointers to the surfaces, so the loop must go by reference and `simulation`
  // must stay alive until the pages are drawn.
  for (const Reload& reload : simulation.reloads) {
    strip.push_back({&reload.surface, timeOfDay(reload.at) + "  " + nameOf(reload.reason)});
  }
  const std::vector<Surface> pages = stripPages(strip, 1600, stripPageHeight);
  // The pages are laid out before the first write so that the progress lines can give a total. It
  // counts pictures only; the listing and the page are written without a line of their own.
  const std::size_t files = simulation.reloads.size() + pages.size();
  std::vector<std::string> written;
  const auto write = [&](const std::string& name, std::string_view bytes) {
    staged.writing([&] { writeFileAtomically(folder / name, bytes, Keeping::remade); });
    // A name is listed only once its file has been written.
    written.push_back(name);
    progress << "[" << written.size() << "/" << files << "] " << name << "\n";
  };

  ordered_json reloads = ordered_json::array();
  for (std::size_t i = 0; i < simulation.reloads.size(); ++i) {
    const Reload& reload = simulation.reloads[i];
    std::string time = timeOfDay(reload.at);
    // 09:30:00Z becomes 093000Z, the six digits isSimulationFile expects. The index in front keeps
    // names apart when a range of several days reloads at the same time on each.
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    // Room for the 20 digits of the largest 64-bit index and the closing NUL.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu", i);
    const std::string image = std::string("reload-") + prefix + "-" + time + ".png";
    write(image, encode(reload.surface, ImageFormat::png));
    reloads.push_back({{"at", reload.at.iso8601String()},
                       {"reason", nameOf(reload.reason)},
                       {"entry", entryValue(reload.entry)},
                       {"image", image}});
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
  ordered_json pageNames = ordered_json::array();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string name =
        i == 0 ? std::string("filmstrip.png") : "filmstrip-" + std::to_string(i + 1) + ".png";
    write(name,
          render::drawingEngine().painter().encodePng(pages[i].drawing, pages[i].size, stripScale));
    pageNames.push_back(name);
  }
  // The arrays are moved into this value and must not be used after it. Its keys are written in
  // the order given here.
  const ordered_json json = {{"schemaVersion", kSchemaVersion},
                             {"family", std::string(ui::nameOf(request.family))},
                             {"from", request.from.iso8601String()},
                             {"to", request.to.iso8601String()},
                             {"reloads", std::move(reloads)},
                             {"stale", std::move(stale)},
                             {"staleSeconds", simulation.staleSeconds},
                             {"filmstrip", "filmstrip.png"},
                             {"filmstripPages", std::move(pageNames)}};
  staged.writing([&] {
    writeFileAtomically(folder / "simulation.json", printedJson(json), Keeping::remade);
    writeFileAtomically(folder / "index.html", indexHtml(json), Keeping::remade);
  });
  written.insert(written.end(), {"simulation.json", "index.html"});
  // The earlier run's files are read from its listing in `out` while the arguments are evaluated,
  // before commit starts to put the new listing there.
  staged.commit(written, "simulation.json", earlierSimulationFiles(out));
  progress << (out / "index.html").string() << "\n";
}

}  // namespace host
