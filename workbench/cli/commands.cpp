/*
 * Describes the command line as data: two tables, one of commands with their options and one of
 * the options that set up the simulated world. Small helper functions return an Option by value,
 * so several commands can list the same one, and makeCommands assembles them with the run
 * functions that the other command headers declare. Nothing here parses arguments or runs a
 * command; callers read the tables through commands() and worldOptions(). Each table is built on
 * the first call and is constant from then on.
 */
#include "workbench/cli/commands.hpp"

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/device.hpp"
#include "platform/host/placement.hpp"
#include "workbench/audit/audit_variants.hpp"
#include "workbench/cli/audit_command.hpp"
#include "workbench/cli/defaults_tool.hpp"
#include "workbench/cli/doctor_command.hpp"
#include "workbench/cli/drawing_commands.hpp"
#include "workbench/cli/extension_commands.hpp"
#include "workbench/cli/gate_commands.hpp"
#include "workbench/cli/preview_command.hpp"
#include "workbench/cli/simulate_command.hpp"
#include "workbench/cli/sweep_command.hpp"
#include "workbench/time/simulation.hpp"

namespace host {
namespace {

using Kind = Option::Kind;

// Options several commands share, each with the same words everywhere.
Option family() {
  // Required and without a default, so render and inspect widget can't fall back to a size nobody
  // chose. The simulate command writes out its own --family with the same words, so a change here
  // has to be repeated there.
  return {.name = "--family", .help = "small or medium", .typeName = "FAMILY", .required = true};
}
// Optional, because the default fills the gap: render with no --entry draws the timeline entry.
Option entry() {
  return {.name = "--entry",
          .help = "timeline, placeholder, snapshot or preview",
          .typeName = "ENTRY",
          .defaultValue = "timeline"};
}
// Shares the name --out with folderOut(), which means a folder instead of an image. A command
// lists one or the other, never both, so the name stays unambiguous within it.
Option imageOut() {
  return {.name = "--out",
          .help = "The image to write; .png or .svg",
          .typeName = "FILE",
          .required = true};
}
// The check sits in the option itself, so render and activity refuse the same values with the same
// message.
Option overlay() {
  return {.name = "--overlay",
          .help = "accessibility: outline and number the accessibility elements, with a legend",
          .typeName = "OVERLAY",
          .check = [](const std::string& value) {
            // An empty string means the value is accepted; other text is the complaint to show.
            // For example, "accessibility" gives an empty string, while "grid" gives "unknown
            // overlay", the quoted word and the one value expected.
            return value == "accessibility" ? std::string()
                                            : "unknown overlay " + foundation::quotedText(value) +
                                                  " (expected accessibility)";
          }};
}
// Not marked required, since --check-in can be given in its place; the table has no way here to
// say that one of the two is needed. The sweep command writes out the same pair itself, so new
// wording belongs in both places.
Option stateFile() {
  return {.name = "--state",
          .help = "A state record (JSON) file, or - for standard input",
          .typeName = "FILE"};
}
// The other half of the choice described at stateFile(): commands that list one list the other
// next to it. No check is attached, so a malformed instant isn't caught by this table.
Option checkIn() {
  return {.name = "--check-in",
          .help = "The check-in instant, ISO-8601, instead of --state",
          .typeName = "ISO-8601"};
}
// The help text is the shared list of names, copied into a string, so it follows that constant
// when a presentation is added. sweep has its own version because it also accepts "all".
Option presentation() {
  return {.name = "--presentation",
          .help = std::string(activityPresentationNames),
          .typeName = "PRESENTATION",
          .required = true};
}
// The view is passed on as it stands, so the text behind it must outlive the command table; the
// calls here pass string literals. preview describes its own --scenarios because its help ends
// differently.
Option scenarios(std::string_view typeName) {
  return {.name = "--scenarios",
          .help = "A folder of scenario containers roots, one folder each",
          .typeName = typeName};
}
// Takes its type name under the same condition as scenarios(): the text must outlive the table. It
// is optional wherever it is listed: verify, record, gallery and audit.
Option suiteFile(std::string_view typeName) {
  return {
      .name = "--suite", .help = "A suite file (JSON) of the axes to sweep", .typeName = typeName};
}
Option folderOut() {
  return {.name = "--out", .help = "The folder to write", .typeName = "DIR", .required = true};
}

// verify's options, and record's, which has --only instead of --record.
std::vector<Option> gateOptions(bool takesRecordMode) {
  // These three come first for both commands. The mode option and then the shared remainder are
  // appended, so the order of the steps below is the order of the finished list.
  std::vector<Option> options{{.name = "--references",
                               .help = "The folder of reference snapshots",
                               .typeName = "DIR",
                               .required = true},
                              scenarios("DIR"),
                              suiteFile("FILE")};
  // True for verify and false for record. record already stands for one fixed mode, so it offers a
  // choice of snapshots where verify offers a choice of mode.
  if (takesRecordMode) {
    // No defaultValue is set, because the default depends on the environment at run time:
    // TOVAL_RECORD first, then whether CI is set. The help explains it in words instead.
    options.push_back({.name = "--record",
                       .help = "never, missing, failed or all (default: $TOVAL_RECORD, else never "
                               "when CI is set, else missing)",
                       .typeName = "MODE"});
  } else {
    // Kind::texts goes with being allowed more than once: the values accumulate, where a plain
    // text option holds one.
    options.push_back({.name = "--only",
                       .help = "Record only this snapshot, or the snapshots a file names one a "
                               "line (the report's accepted list); may be given again",
                       .typeName = "NAME|FILE",
                       .kind = Kind::texts});
  }
  // Defaults are written as text even for the real-valued options, while ranges are numbers. Both
  // precisions default to 1, the strictest setting and the top of their range, so that end has to
  // count as valid. With --perceptual-precision 0.98 a pixel may differ by (1 - 0.98) * 100 = 2;
  // with the default 1 the allowance is 0.
  const std::vector<Option> rest{
      {.name = "--report",
       .help = "The folder of the HTML report",
       .typeName = "DIR",
       .defaultValue = "verify-report"},
      {.name = "--junit", .help = "Write JUnit XML to this file", .typeName = "FILE"},
      {.name = "--json",
       .help = "Write the run as JSON to this file: counts, groups of snapshots that differ "
               "alike, each snapshot",
       .typeName = "FILE"},
      {.name = "--precision",
       .help = "The fraction of pixels that must match",
       .typeName = "P",
       .kind = Kind::real,
       .defaultValue = "1",
       .range = std::pair(0.0, 1.0)},
      {.name = "--perceptual-precision",
       .help = "A pixel matches within CIEDE2000 (1 - Q) * 100",
       .typeName = "Q",
       .kind = Kind::real,
       .defaultValue = "1",
       .range = std::pair(0.0, 1.0)},
  };
  // Adds five options to the four already present, so verify and record each end up with nine.
  options.insert(options.end(), rest.begin(), rest.end());
  return options;
}

// Designated initializers must follow the order in which Command and Option declare their fields,
// and a field left out keeps its declared default. Text joined at run time is built as
// std::string, as in the summary of defaults.
std::vector<Command> makeCommands() {
  // inspect has no run function of its own: its options and run functions belong to its two
  // subcommands. defaults lists no options and sets takesWords instead, with its forms spelled out
  // in the summary. Two limits come from shared constants, the longest simulation and the audit's
  // variant count, so the table follows when they change. Ranges are pairs of doubles even for
  // integer options, hence the cast in --budget and the 65535.0 in --port.
  return {
      {.name = "widgets", .summary = "The bundle's widgets, in order", .run = runWidgets},
      {.name = "placeholder",
       .summary = "The provider's placeholder entry",
       .run = runPlaceholder,
       .showsText = false},
      {.name = "snapshot",
       .summary = "A snapshot entry",
       .options = {{.name = "--preview",
                    .help = "Ask as the widget gallery does",
                    .kind = Kind::flag}},
       .run = runSnapshot,
       .showsText = false},
      {.name = "timeline",
       .summary = "A timeline: its entries and reload policy",
       .run = runTimeline,
       .showsText = false},
      {.name = "render",
       .summary = "Draw the home widget to a PNG or SVG file",
       .options = {family(), entry(), imageOut(), overlay()},
       .run = runRender},
      {.name = "activity",
       .summary = "Draw a Live Activity presentation",
       .options = {stateFile(), checkIn(), presentation(), imageOut(), overlay()},
       .run = runActivity},
      {.name = "inspect",
       .summary = "The laid-out tree and the accessibility elements, as JSON",
       .subcommands =
           {
               {.name = "widget",
                .summary = "Inspect the home widget",
                .options = {family(), entry()},
                .run = runInspectWidget},
               {.name = "activity",
                .summary = "Inspect a Live Activity presentation",
                .options = {stateFile(), checkIn(), presentation()},
                .run = runInspectActivity},
           }},
      {.name = "gallery",
       .summary = "Every presentation in every variant, with an index.html contact sheet",
       .options = {folderOut(), scenarios("DIR"), suiteFile("FILE")},
       .run = runGallery},
      {.name = "verify",
       .summary = "Compare every snapshot of the suite with its reference",
       .options = gateOptions(true),
       .run = runVerify},
      {.name = "record",
       .summary = "Record every snapshot of the suite as its reference (verify --record all)",
       .options = gateOptions(false),
       .run = runRecord},
      {.name = "defaults",
       .summary = std::string("Read and write a suite's store, like the phone's defaults tool:\n") +
                  defaultsForms,
       .run = runDefaultsCommand,
       .showsText = false,
       .takesWords = true},
      {.name = "sweep",
       .summary = "A Live Activity presentation through its timer's range",
       .options =
           {{.name = "--state",
             .help = "A state record (JSON) file, or - for standard input",
             .typeName = "FILE"},
            {.name = "--check-in",
             .help = "The check-in instant, ISO-8601, instead of --state",
             .typeName = "ISO-8601"},
            {.name = "--presentation",
             .help = std::string(activityPresentationNames) + ", or all",
             .typeName = "PRESENTATION",
             .required = true},
            {.name = "--from",
             .help = "Where the range starts, after the timer's start (default: 0s)",
             .typeName = "DURATION"},
            {.name = "--to",
             .help = "Where the range ends, after the timer's start (default: 21h)",
             .typeName = "DURATION"},
            {.name = "--out", .help = "The folder to write", .typeName = "DIR", .required = true}},
       .run = runSweep},
      {.name = "simulate",
       .summary = "A day of the home widget: reloads by policy and by the app, stale windows",
       .options =
           {{.name = "--family", .help = "small or medium", .typeName = "FAMILY", .required = true},
            {.name = "--from",
             .help = "The day's start, ISO-8601",
             .typeName = "ISO-8601",
             .required = true},
            {.name = "--to",
             .help = "The day's end, ISO-8601, at most " + std::to_string(longestSimulationDays) +
                     " days after --from",
             .typeName = "ISO-8601",
             .required = true},
            {.name = "--events",
             .help = "A JSON list of the app's writes, deletes and reload requests",
             .typeName = "FILE"},
            {.name = "--suite",
             .help = "The app group the events write to, one the widget reads (default: "
                     "the one it reads)",
             .typeName = "SUITE"},
            {.name = "--out", .help = "The folder to write", .typeName = "DIR", .required = true}},
       .run = runSimulate},
      {.name = "doctor",
       .summary = "What the widgets will make of the shared store and of a state record",
       .options = {{.name = "--state",
                    .help = "A Live Activity state record (JSON) file, or - for standard input",
                    .typeName = "FILE",
                    .check =
                        [](const std::string& value) {
                          // Refuses --state "" with a message, which the shared stateFile()
                          // doesn't do. It looks only at the text: "-" passes, and so does the
                          // name of a file that doesn't exist.
                          return value.empty() ? std::string("an empty value") : std::string();
                        }},
                   {.name = "--strict",
                    .help = "Exit 1 when any finding is a warning or an error",
                    .kind = Kind::flag},
                   {.name = "--json", .help = "Print the findings as JSON", .kind = Kind::flag}},
       .run = runDoctor,
       .showsText = false},
      {.name = "preview",
       .summary = "A live page on the loopback that draws every presentation as its inputs change",
       .options = {{.name = "--port",
                    .help = "The port on 127.0.0.1; 0 picks a free one",
                    .typeName = "PORT",
                    .kind = Kind::integer,
                    .defaultValue = "8717",
                    .range = std::pair(0.0, 65535.0)},
                   {.name = "--scenarios",
                    .help =
                        "A folder of scenario containers roots, one folder each, to choose from",
                    .typeName = "DIR"},
                   {.name = "--state",
                    .help = "A Live Activity state record (JSON) to draw and follow, instead of "
                            "the page's check-in",
                    .typeName = "FILE"}},
       .run = runPreview},
      {.name = "audit",
       .summary = "A gate with no references: every presentation over generated inputs, each "
                  "fault once by its smallest input",
       .options = {suiteFile("FILE"),
                   {.name = "--allow",
                    .help = "A JSON list of known faults, each with its reason",
                    .typeName = "FILE"},
                   {.name = "--report", .help = "The folder of the HTML report", .typeName = "DIR"},
                   {.name = "--json",
                    .help = "Write the faults as JSON to this file",
                    .typeName = "FILE"},
                   {.name = "--budget",
                    .help = "Lay out at most N variants, sampled evenly, every axis' corners in",
                    .typeName = "N",
                    .kind = Kind::integer,
                    .range = std::pair(1.0, static_cast<double>(mostAuditVariants))}},
       .run = runAuditCommand},
  };
}

}  // namespace

// Callers may keep references into the table, since it lives until the program ends and is never
// modified.
const std::vector<Command>& commands() {
  // A function-local static is initialized once, even if several threads arrive together, and not
  // before the first call.
  static const std::vector<Command> table = makeCommands();
  return table;
}

// Pairs each option with the WorldSetting it fills, so a parsed value can be routed by the
// enumerator instead of by comparing names. A new setting needs its own row here to be reachable
// through this table.
const std::vector<WorldOption>& worldOptions() {
  // The first four rows have no defaultValue, because their fallback comes from the environment or
  // the clock, and their help or type name says so. The other four have fixed defaults. The device
  // default is taken from defaultDevice(), so it follows that function, but the device names in
  // the help are plain text and must be updated by hand.
  static const std::vector<WorldOption> table{
      {{.name = "--containers",
        .help = "Root of the app-group containers",
        .typeName = "DIR (default: $XDG_DATA_HOME/toval-widgets/containers)"},
       WorldSetting::containers},
      {{.name = "--now",
        .help = "The host clock, as an ISO-8601 instant (default: the system clock)",
        .typeName = "ISO-8601"},
       WorldSetting::now},
      {{.name = "--locale",
        .help = "The user's locale: ar, en_US, ... (default: the environment's)",
        .typeName = "ID"},
       WorldSetting::locale},
      {{.name = "--time-zone",
        .help = "The user's time zone: Asia/Riyadh, ... (default: the environment's)",
        .typeName = "ID"},
       WorldSetting::timeZone},
      {{.name = "--device",
        .help = "Device geometry: iphone-15-pro, iphone-15-pro-max, iphone-13-mini",
        .typeName = "NAME",
        .defaultValue = std::string(defaultDevice().name)},
       WorldSetting::device},
      {{.name = "--os",
        .help = "The running system's version: 16.4, 17.0, ...",
        .typeName = "VERSION",
        .defaultValue = "17.0"},
       WorldSetting::os},
      {{.name = "--scheme",
        .help = "Colour scheme: light or dark",
        .typeName = "SCHEME",
        .defaultValue = "light"},
       WorldSetting::scheme},
      {{.name = "--text-size",
        .help = "The user's text size: xSmall ... xxxLarge, accessibility1 ... accessibility5",
        .typeName = "SIZE",
        .defaultValue = "large"},
       WorldSetting::textSize},
  };
  return table;
}

}  // namespace host
