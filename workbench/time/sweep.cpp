/*
 * Follows the timers of a live activity through a range of time and records whether they fit where
 * they are drawn. Times are offsets from the earliest timer start in the activity, found by
 * timerStart. Each chosen presentation is drawn at the start of the range, its timers tell when
 * their text changes, and it is drawn again at those instants and at the end; each drawing becomes
 * a frame with a verdict from misfitOf. writeSweep then turns the frames into images, strips,
 * animations and a JSON listing, staged in a folder of their own and committed together at the
 * end.
 */
#include "workbench/time/sweep.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <set>

#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/render/drawing_engine.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/ui/timer_text.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/image_writers.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/output/schema_version.hpp"
#include "workbench/time/staged_output.hpp"
#include "workbench/time/strip.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;

// Layout's sums leave last-bit noise; a thousandth of a point is far below a pixel.
constexpr double kTolerance = 1e-3;
// Long enough to read a frame's text, short enough to watch a day go by.
constexpr double kFrameSeconds = 1;

// Walks the resolved tree depth first, a node before its children, and appends to `timers`, so one
// vector can gather from several views.
void collectTimers(const ui::ResolvedNode& node, std::vector<ui::Text::Timer>& timers) {
  if (const auto* text = std::get_if<ui::ResolvedText>(&node.payload); text && text->timer) {
    timers.push_back(*text->timer);
  }
  for (const ui::ResolvedNode& child : node.children) collectTimers(child, timers);
}

// %g drops trailing zeros, so 120.0 reads "120" and 61.25 stays "61.25".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", roundedToThousandths(value));
  return text;
}

// Why a placed timer does not fit in its slot and its presentation; empty when it fits.
std::string misfitOf(const TimerPlacement& timer, foundation::Size presentation) {
  // Every reason is gathered, not just the first, so one message can say that a timer is both
  // truncated and too wide.
  std::vector<std::string> reasons;
  // A timer needing 64.5 points in a 60-point slot and wrapped once reads "takes 2 lines (it needs
  // 64.5 points on one, its slot is 60 wide)".
  if (timer.lines != 1) {
    reasons.push_back("takes " + std::to_string(timer.lines) + " lines (it needs " +
                      number(timer.idealWidth) + " points on one, its slot is " +
                      number(timer.slot.width) + " wide)");
  }
  if (timer.truncated) reasons.push_back("is truncated");
  // With the tolerance, a frame 50.0005 points wide passes in a 50-point slot and one of 50.002
  // does not.
  if (timer.frame.width() > timer.slot.width + kTolerance) {
    reasons.push_back("is " + number(timer.frame.width()) + " points wide in its " +
                      number(timer.slot.width) + "-point slot");
  }
  if (timer.frame.height() > timer.slot.height + kTolerance) {
    reasons.push_back("is " + number(timer.frame.height()) + " points tall in its " +
                      number(timer.slot.height) + "-point slot");
  }
  // Tested apart from the slot, since a frame no larger than its slot can still lie partly beyond
  // an edge. The presentation spans from 0,0 to its size.
  if (timer.frame.minX() < -kTolerance || timer.frame.minY() < -kTolerance ||
      timer.frame.maxX() > presentation.width + kTolerance ||
      timer.frame.maxY() > presentation.height + kTolerance) {
    reasons.push_back("reaches outside the presentation");
  }
  std::string joined;
  for (const std::string& reason : reasons) joined += (joined.empty() ? "" : ", ") + reason;
  return joined;
}

// `surface` is moved into the frame first, so everything after reads frame.surface. Elapsed time
// is negative for an instant before `start`.
SweepFrame frameOf(Surface surface, foundation::Date at, foundation::Date start) {
  SweepFrame frame{at,
                   at.timeIntervalSinceReferenceDate() - start.timeIntervalSinceReferenceDate(),
                   std::move(surface),
                   std::nullopt,
                   true,
                   {}};
  // The first timer that does not fit speaks for the frame, else the first.
  for (const TimerPlacement& timer : frame.surface.timers) {
    std::string misfit = misfitOf(timer, frame.surface.size);
    if (!misfit.empty()) {
      frame.timer = timer;
      frame.fits = false;
      frame.misfit = "\"" + timer.text + "\" " + misfit;
      return frame;
    }
  }
  // Reached only when every timer fits; a surface without timers leaves `timer` empty and still
  // counts as fitting.
  if (!frame.surface.timers.empty()) frame.timer = frame.surface.timers.front();
  return frame;
}

// Elapsed time as the timer would show it with hours, signed: "-0:05:00", "10:00:00".
std::string clock(double seconds) {
  // Fractions are dropped from the magnitude, not the signed value: 3725.9 gives "1:02:05", and
  // -0.5 gives "-0:00:00", keeping its sign.
  const double whole = std::floor(std::abs(seconds));
  char text[48];
  std::snprintf(text, sizeof text, "%s%.0f:%02.0f:%02.0f", seconds < 0 ? "-" : "",
                std::floor(whole / 3600), std::floor(std::fmod(whole, 3600) / 60),
                std::fmod(whole, 60));
  return text;
}

// Hyphens stand in for the colons to suit a file name: -300 seconds gives "-0-05-00".
std::string fileClock(double seconds) {
  std::string text = clock(seconds);
  std::replace(text.begin(), text.end(), ':', '-');
  return text;
}

// The index keeps names distinct when two frames share a whole second. Index 3 at -300 seconds on
// the lock screen gives "lock-screen-03--0-05-00.png"; isSweepFile must keep matching this form,
// double hyphen included.
std::string imageName(ActivityPresentation presentation, std::size_t index, double elapsed) {
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "%02zu", index);
  return std::string(nameOf(presentation)) + "-" + prefix + "-" + fileClock(elapsed) + ".png";
}

}  // namespace

foundation::Date timerStart(const widgetkit::ActivityPresentations& presentations,
                            const HostWorld& world) {
  // All presentations are searched, whichever ones are being swept, so that elapsed zero means the
  // same instant in each of them.
  std::vector<ui::View> views{presentations.lockScreen, presentations.compactLeading,
                              presentations.compactTrailing, presentations.minimal};
  for (const auto* region : {&presentations.expandedLeading, &presentations.expandedTrailing,
                             &presentations.expandedCenter, &presentations.expandedBottom}) {
    // An expanded region may be absent; only those present are resolved.
    if (*region) views.push_back((*region)->content);
  }
  std::vector<ui::Text::Timer> timers;
  // Resolved as a draw resolves them, in the world.
  const foundation::WorldScope scope(world.threadWorld());
  const ui::EnvironmentValues environment = world.environment(ui::WidgetFamily::systemSmall);
  for (const ui::View& view : views) collectTimers(ui::resolve(view, environment).root, timers);
  std::optional<double> earliest;
  for (const ui::Text::Timer& timer : timers) {
    const double start = timer.interval.lowerBound.timeIntervalSinceReferenceDate();
    // A timer with an infinite or undefined start is passed over. The first finite start seeds the
    // minimum through value_or; later ones can only lower it.
    if (std::isfinite(start)) earliest = std::min(earliest.value_or(start), start);
  }
  if (!earliest) throw RequestError("the activity shows no timer to sweep");
  return foundation::Date(*earliest);
}

namespace {

// The finite tests are needed because comparing with NaN is false and would let it through. Equal
// ends are accepted and describe a single instant.
void checkRange(SweepRange range) {
  if (!std::isfinite(range.from) || !std::isfinite(range.to) || range.to < range.from) {
    throw InputError("the range ends (" + clock(range.to) + ") before it starts (" +
                     clock(range.from) + ")");
  }
}

// A frame laid out in the world of its instant.
Surface drawAt(const widgetkit::ActivityPresentations& presentations,
               ActivityPresentation presentation, foundation::Date at, const HostWorld& world) {
  // The clock is set on a copy, so the caller's world keeps its own time.
  HostWorld instant = world;
  instant.fixedNow = at;
  return drawActivity(presentations, presentation, instant);
}

// `first` must be the drawing at `from`, since its timers are the ones asked for changes. The set
// sorts the instants and merges equal ones: ends 0 and 3 with changes at 1, 2 and 3 give 0, 1, 2,
// 3. The result is never empty.
std::vector<foundation::Date> instantsOf(const Surface& first, foundation::Date from,
                                         foundation::Date to) {
  std::set<double> instants{from.timeIntervalSinceReferenceDate(),
                            to.timeIntervalSinceReferenceDate()};
  for (const TimerPlacement& timer : first.timers) {
    for (const foundation::Date change : ui::timerTextChanges(timer.timer, from, to)) {
      instants.insert(change.timeIntervalSinceReferenceDate());
    }
  }
  std::vector<foundation::Date> dates;
  for (const double at : instants) dates.emplace_back(at);
  return dates;
}

}  // namespace

std::vector<foundation::Date> sweepInstants(const widgetkit::ActivityPresentations& presentations,
                                            ActivityPresentation presentation, SweepRange range,
                                            const HostWorld& world) {
  checkRange(range);
  const foundation::Date start = timerStart(presentations, world);
  const foundation::Date from = start.addingTimeInterval(range.from);
  const Surface first = drawAt(presentations, presentation, from, world);
  // Without a timer there is nothing to follow, so the list is empty; sweep, in contrast, still
  // draws such a presentation at the ends of its range.
  if (first.timers.empty()) return {};
  return instantsOf(first, from, start.addingTimeInterval(range.to));
}

// Applies the same test in the same order as frameOf, so both name the same timer for a given
// surface.
std::optional<TimerMisfit> firstTimerMisfit(const Surface& surface) {
  for (const TimerPlacement& timer : surface.timers) {
    const std::string misfit = misfitOf(timer, surface.size);
    if (!misfit.empty()) return TimerMisfit{timer, "\"" + timer.text + "\" " + misfit};
  }
  return std::nullopt;
}

std::string timerMisfit(const Surface& surface) {
  const std::optional<TimerMisfit> misfit = firstTimerMisfit(surface);
  // An empty text means that every timer fits.
  return misfit ? misfit->reason : std::string();
}

std::vector<PresentationSweep> sweep(const widgetkit::ActivityPresentations& presentations,
                                     const std::vector<ActivityPresentation>& chosen,
                                     SweepRange range, const HostWorld& world) {
  checkRange(range);
  const foundation::Date start = timerStart(presentations, world);
  const foundation::Date from = start.addingTimeInterval(range.from);
  const foundation::Date to = start.addingTimeInterval(range.to);

  std::vector<PresentationSweep> sweeps;
  for (const ActivityPresentation presentation : chosen) {
    PresentationSweep swept{presentation, {}};
    Surface first = drawAt(presentations, presentation, from, world);
    // The instants have to be taken before `first` is moved into its frame on the next line.
    const std::vector<foundation::Date> instants = instantsOf(first, from, to);
    swept.frames.push_back(frameOf(std::move(first), from, start));
    // Starts at the second instant because the first is `from`, already drawn. When both ends are
    // equal there is no second one and the sweep has one frame.
    for (auto at = std::next(instants.begin()); at != instants.end(); ++at) {
      swept.frames.push_back(frameOf(drawAt(presentations, presentation, *at, world), *at, start));
    }
    sweeps.push_back(std::move(swept));
  }
  return sweeps;
}

Surface sweepStrip(const PresentationSweep& swept, double rowWidth) {
  std::vector<StripPicture> strip;
  for (const SweepFrame& frame : swept.frames) {
    std::string caption = clock(frame.elapsed);
    if (frame.timer) caption += "  " + frame.timer->text;
    if (!frame.fits) caption += "  does not fit";
    // The picture points into `swept`, so the frames have to stay in place until stripOf returns.
    // A flagged one, outlined in red, might read "0:05:00  5:00  does not fit".
    strip.push_back({&frame.surface, caption, !frame.fits});
  }
  return stripOf(strip, rowWidth);
}

namespace {

// The files of ours a sweep writes: frames, strips and animations of a presentation, and its
// listing.
bool isSweepFile(const std::string& name) {
  // The index takes two or more digits, since %02zu pads to two but grows past 99. The optional
  // second hyphen is the sign of a negative elapsed time.
  static const std::regex pattern(
      R"((lock-screen|expanded|compact-leading|compact-trailing|minimal)-)"
      R"(([0-9]{2,}--?[0-9]+-[0-9]{2}-[0-9]{2}|animated|strip)\.png|sweep\.json)");
  return std::regex_match(name, pattern);
}

// What an earlier sweep wrote into `out`, as its sweep.json lists it; nothing when there is none
// of ours there.
std::vector<std::string> earlierSweepFiles(const std::filesystem::path& out) {
  // The listing is read defensively: a missing member or one of another type is skipped, not an
  // error.
  const auto listing = StagedOutput::earlierListing(out, "sweep.json");
  if (!listing || !listing->is_object()) return {};
  const auto presentations = listing->find("presentations");
  if (presentations == listing->end() || !presentations->is_array()) return {};
  std::vector<std::string> files = {"sweep.json"};
  const auto add = [&](const nlohmann::json& object, const char* key) {
    const auto name = object.find(key);
    // Names that do not have the form of a sweep's own files are dropped, so commit is not told
    // that they may be replaced or removed.
    if (name != object.end() && name->is_string() && isSweepFile(name->get<std::string>())) {
      files.push_back(*name);
    }
  };
  for (const nlohmann::json& presentation : *presentations) {
    if (!presentation.is_object()) continue;
    add(presentation, "animation");
    add(presentation, "strip");
    const auto frames = presentation.find("frames");
    if (frames == presentation.end() || !frames->is_array()) continue;
    for (const nlohmann::json& frame : *frames) {
      if (frame.is_object()) add(frame, "image");
    }
  }
  return files;
}

}  // namespace

void writeSweep(const std::vector<PresentationSweep>& sweeps, const std::filesystem::path& out,
                std::ostream& progress) {
  StagedOutput staged(out, "sweep");
  const std::filesystem::path& folder = staged.folder();
  std::vector<std::string> written;

  // Every image to encode, first the frames, then for each presentation its strip and, when the
  // first frame is smaller than the largest, that frame again on the largest frame's size: the
  // animation's canvas (a taller lock screen later in the day, say).
  struct Animated {
    std::string name;
    std::size_t firstFrame;  // in `jobs`
    // Index in `jobs` of the enlarged first frame; empty when the first frame already has the
    // canvas's size.
    std::optional<std::size_t> canvasFrame;
  };
  std::vector<ImageJob> jobs;
  std::vector<Animated> animations;
  std::vector<Surface> sheets;
  std::vector<Surface> canvases;
  // Jobs keep pointers to the drawings in these vectors. Each gains at most one surface per
  // presentation, so the reserved room prevents a reallocation that would leave those pointers
  // dangling.
  sheets.reserve(sweeps.size());
  canvases.reserve(sweeps.size());
  ordered_json presentationsJson = ordered_json::array();
  for (const PresentationSweep& swept : sweeps) {
    const std::string name(nameOf(swept.presentation));
    // Recorded before any frame is queued, so jobs.size() is the index this presentation's first
    // frame is about to get.
    animations.push_back({name, jobs.size(), std::nullopt});
    ordered_json framesJson = ordered_json::array();
    foundation::Size canvas;
    for (std::size_t i = 0; i < swept.frames.size(); ++i) {
      const SweepFrame& frame = swept.frames[i];
      const std::string image = imageName(swept.presentation, i, frame.elapsed);
      jobs.push_back({&frame.surface.drawing, frame.surface.size, deviceScale, folder / image, {}});
      written.push_back(image);
      // Width and height grow separately: frames of 300 by 100 and 250 by 160 need a canvas of 300
      // by 160, which neither frame has.
      canvas = {std::max(canvas.width, frame.surface.size.width),
                std::max(canvas.height, frame.surface.size.height)};

      ordered_json json = {{"elapsed", roundedToThousandths(frame.elapsed)},
                           {"at", frame.at.iso8601String()}};
      if (frame.timer) {
        json["text"] = frame.timer->text;
        json["timerFrame"] = frameJson(frame.timer->frame);
        json["slot"] = sizeJson(frame.timer->slot);
        json["lines"] = frame.timer->lines;
        json["truncated"] = frame.timer->truncated;
      } else {
        // The keys are written as null and not left out, so each frame in the listing has the same
        // members.
        for (const char* key : {"text", "timerFrame", "slot", "lines", "truncated"}) {
          json[key] = nullptr;
        }
      }
      json["fits"] = frame.fits;
      json["misfit"] = frame.fits ? ordered_json() : ordered_json(frame.misfit);
      json["image"] = image;
      framesJson.push_back(std::move(json));
    }
    // The strip is stored in `sheets` before its job is queued, because the job points at the
    // stored drawing.
    sheets.push_back(sweepStrip(swept));
    const std::string stripImage = name + "-strip.png";
    jobs.push_back(
        {&sheets.back().drawing, sheets.back().size, stripScale, folder / stripImage, {}});
    written.push_back(stripImage);
    if (!swept.frames.empty() && swept.frames.front().surface.size != canvas) {
      canvases.push_back({});
      canvases.back().size = canvas;
      canvases.back().drawing = swept.frames.front().surface.drawing;
      animations.back().canvasFrame = jobs.size();
      // This job has no path and is not in `written`: its image serves only as the animation's
      // opening frame, while the first frame's own file keeps its size.
      jobs.push_back({&canvases.back().drawing, canvas, deviceScale, {}, {}});
    }
    presentationsJson.push_back({{"presentation", name},
                                 {"animation", name + "-animated.png"},
                                 {"strip", stripImage},
                                 {"frames", std::move(framesJson)}});
  }
  // Presentations without frames get no animation, so they are left out of the total that progress
  // counts towards.
  const std::size_t animated = static_cast<std::size_t>(
      std::count_if(sweeps.begin(), sweeps.end(),
                    [](const PresentationSweep& swept) { return !swept.frames.empty(); }));
  // Taken before animation names are added to `written`, which keeps the progress total fixed
  // while they are being written.
  const std::size_t images = written.size();
  // Has to run before the loop below, which takes the encoded bytes out of each job's `png`.
  staged.writing([&] { writeImages(jobs, progress, animated); });

  render::Painter& engine = render::drawingEngine().painter();
  for (std::size_t p = 0; p < sweeps.size(); ++p) {
    const Animated& animation = animations[p];
    std::vector<std::string> pngs;
    for (std::size_t i = 0; i < sweeps[p].frames.size(); ++i) {
      // A presentation's frames lie side by side in `jobs`. If the first has three frames and a
      // strip, at 0 to 3, the next one's frames begin at 4, or at 5 when a canvas frame was queued
      // too.
      pngs.push_back(std::move(jobs[animation.firstFrame + i].png));
    }
    // A canvas frame is queued only for a presentation with frames, so `pngs` has a front to
    // replace here.
    if (animation.canvasFrame) pngs.front() = std::move(jobs[*animation.canvasFrame].png);
    if (pngs.empty()) continue;
    const std::string name = animation.name + "-animated.png";
    staged.writing([&] {
      writeFileAtomically(folder / name, engine.animatePngs(pngs, kFrameSeconds), Keeping::remade);
    });
    written.push_back(name);
    progress << "[" << written.size() << "/" << images + animated << "] " << name << "\n";
  }
  const ordered_json json = {{"schemaVersion", kSchemaVersion},
                             {"presentations", std::move(presentationsJson)}};
  // Written after the images and animations it names, and into the staging folder like them, so a
  // failure up to here leaves the earlier sweep in place.
  staged.writing(
      [&] { writeFileAtomically(folder / "sweep.json", printedJson(json), Keeping::remade); });
  written.push_back("sweep.json");
  // The earlier listing is read from `out` as the argument is evaluated, before commit moves the
  // new sweep.json over it. Files it names that this run did not write again are then removed.
  staged.commit(written, "sweep.json", earlierSweepFiles(out));
}

}  // namespace host
