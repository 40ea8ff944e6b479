#include "workbench/cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/foundation/keyed_record.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/placement.hpp"
#include "platform/host/state_record_input.hpp"
#include "platform/host/surface.hpp"
#include "workbench/cli/defaults_tool.hpp"
#include "workbench/cli/doctor_command.hpp"
#include "workbench/cli/preview_command.hpp"
#include "workbench/cli/simulate_command.hpp"
#include "workbench/cli/snapshot_gate_command.hpp"
#include "workbench/cli/sweep_command.hpp"
#include "workbench/cli/usage_error_text.hpp"
#include "workbench/diagnostics/accessibility_overlay.hpp"
#include "workbench/diagnostics/presentation_json.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/gate/renderer_fingerprint.hpp"
#include "workbench/gate/suite.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/json_output.hpp"

namespace host {
namespace {

// What the global options hold before they are checked.
struct GlobalOptions {
  std::string containers;
  std::string now;
  std::string locale;
  std::string timeZone;
  std::string device = std::string(defaultDevice().name);
  std::string os = "17.0";
  std::string scheme = "light";
  std::string textSize = "large";
};

// `showsText`: the command shows the extension's texts, so the world needs the locale's string
// table (and, without --locale, the environment's locale, which loads ICU).
HostWorld worldOf(const GlobalOptions& options, bool showsText) {
  HostWorld world;
  world.containersRoot = options.containers.empty()
                             ? foundation::UserDefaults::defaultContainersRoot()
                             : std::filesystem::path(options.containers);
  if (!options.now.empty()) {
    world.fixedNow = foundation::Date::fromISO8601(options.now);
    if (!world.fixedNow) {
      throw UsageError("--now: \"" + options.now +
                       "\" is not an ISO-8601 instant (for example 2026-12-18T09:30:00Z)");
    }
  }
  try {
    if (!options.locale.empty()) world.locale = foundation::Locale::fromIdentifier(options.locale);
  } catch (const std::invalid_argument& error) {
    throw UsageError("--locale: " + std::string(error.what()));
  }
  try {
    if (!options.timeZone.empty()) {
      world.timeZone = foundation::TimeZone::fromIdentifier(options.timeZone);
    }
  } catch (const std::invalid_argument& error) {
    throw UsageError("--time-zone: " + std::string(error.what()));
  }
  world.device = deviceNamed(options.device);
  if (world.device == nullptr) {
    std::string names;
    for (const Device& device : supportedDevices()) {
      names += (names.empty() ? "" : ", ") + std::string(device.name);
    }
    throw UsageError("--device: unknown device \"" + options.device + "\" (expected " + names +
                     ")");
  }
  const auto version = foundation::OperatingSystemVersion::parse(options.os);
  if (!version) {
    throw UsageError("--os: \"" + options.os +
                     "\" is not a system version (for example 16.4 or 17.0)");
  }
  world.systemVersion = *version;
  if (options.scheme == "light") {
    world.colorScheme = ui::ColorScheme::light;
  } else if (options.scheme == "dark") {
    world.colorScheme = ui::ColorScheme::dark;
  } else {
    throw UsageError("--scheme: unknown colour scheme \"" + options.scheme +
                     "\" (expected light or dark)");
  }
  const auto textSize = ui::dynamicTypeSizeNamed(options.textSize);
  if (!textSize) {
    throw UsageError("--text-size: unknown text size \"" + options.textSize +
                     "\" (expected xSmall, small, medium, large, xLarge, xxLarge, xxxLarge or "
                     "accessibility1 to accessibility5)");
  }
  world.textSize = *textSize;
  if (showsText) {
    world.stringTable = ui::loadStringTable(stringsBundle(), world.effectiveLocale().identifier());
  }
  return world;
}

ui::WidgetFamily familyNamed(const std::string& name) {
  if (const auto family = homeFamilyNamed(name)) return *family;
  throw UsageError("--family: unknown family \"" + name + "\" (expected " +
                   std::string(homeFamilyNames) + ")");
}

const widgetkit::StaticWidgetDescription& homeWidget(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) return *found;
  }
  throw RequestError("the extension offers no home-screen widget");
}

const widgetkit::ActivityWidgetDescription& activityWidget(
    const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&widget))
      return *found;
  }
  throw RequestError("the extension offers no Live Activity");
}

widgetkit::ErasedEntry entryFor(const widgetkit::StaticWidgetDescription& widget,
                                const std::string& kind, ui::WidgetFamily family,
                                const HostWorld& world) {
  const foundation::Size size = world.device->widgetSize(family).value_or(foundation::Size{});
  widgetkit::TimelineProviderContext context{
      .family = family, .isPreview = false, .displaySize = size};
  if (kind == "placeholder") return widget.placeholder(context);
  if (kind == "snapshot") return widget.snapshot(context);
  if (kind == "preview") {
    context.isPreview = true;
    return widget.snapshot(context);
  }
  if (kind == "timeline") {
    widgetkit::ErasedTimeline timeline = widget.timeline(context);
    if (timeline.entries.empty()) throw RequestError("the provider's timeline has no entry");
    return std::move(timeline.entries.front());
  }
  throw UsageError("--entry: unknown entry \"" + kind +
                   "\" (expected timeline, placeholder, snapshot or preview)");
}

// A state record from --state (a file, or - for standard input) or --check-in.
std::string stateRecord(const widgetkit::ActivityWidgetDescription& activity,
                        const std::string& stateFile, const std::string& checkIn) {
  if (!stateFile.empty() && !checkIn.empty()) {
    throw UsageError("give either --state or --check-in, not both");
  }
  if (!checkIn.empty()) {
    const auto date = foundation::Date::fromISO8601(checkIn);
    if (!date) {
      throw UsageError("--check-in: \"" + checkIn +
                       "\" is not an ISO-8601 instant (for example 2026-12-18T06:00:00Z)");
    }
    if (!activity.stateRecordAt) {
      throw UsageError(
          "--check-in: this activity's state is not made from an instant; use --state");
    }
    return activity.stateRecordAt(*date);
  }
  if (stateFile.empty())
    throw UsageError("give the activity's state with --state FILE|- or --check-in ISO-8601");
  if (stateFile == "-") return readStateRecord(std::cin, "standard input");
  std::error_code error;
  if (!std::filesystem::is_regular_file(stateFile, error)) {
    throw RequestError("--state: " + stateFile + " is not a readable file");
  }
  std::ifstream in(stateFile, std::ios::binary);
  if (!in) throw RequestError("--state: cannot open " + stateFile);
  return readStateRecord(in, stateFile);
}

widgetkit::ActivityPresentations presentationsFor(
    const widgetkit::ActivityWidgetDescription& activity, const std::string& record) {
  try {
    return activity.presentations(record);
  } catch (const foundation::DecodingError& error) {
    throw RequestError(std::string("the state record does not decode: ") + error.what());
  }
}

ActivityPresentation presentationNamed(const std::string& name) {
  const auto presentation = activityPresentationNamed(name);
  if (!presentation) {
    throw UsageError("--presentation: unknown presentation \"" + name + "\" (expected " +
                     std::string(activityPresentationNames) + ")");
  }
  return *presentation;
}

// The surface, or its accessibility overlay when --overlay asks for one.
Surface withOverlay(Surface surface, const std::string& overlay, const HostWorld& world) {
  return overlay == "accessibility" ? accessibilityOverlay(surface, world) : surface;
}

void writeImage(const Surface& surface, const std::string& out) {
  const ImageFormat format = imageFormatOf(out);
  writeFileAtomically(out, encode(surface, format));
}

// The command the arguments name, when it is one of `commands`: the first argument after the
// global options and their values. Empty when there is none, when help is asked for or when an
// option is one this scan does not know; the whole command line is then defined, so CLI11 answers
// as it always does.
std::string chosenCommand(const std::vector<std::string>& arguments,
                          std::initializer_list<std::string_view> commands) {
  constexpr std::string_view globalOptions[] = {"--containers", "--now", "--locale", "--time-zone",
                                                "--device",     "--os",  "--scheme", "--text-size"};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument[0] != '-') {
      for (const std::string_view command : commands) {
        if (argument == command) return argument;
      }
      return {};
    }
    const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
    if (std::find(std::begin(globalOptions), std::end(globalOptions), name) ==
        std::end(globalOptions)) {
      return {};
    }
    if (name.size() == argument.size()) ++i;  // its value is the next argument
  }
  return {};
}

// An empty value is a usage error, not the option's default: `--now ""` would otherwise mean the
// system clock and `--locale ""` the environment's locale. CLI11 takes the argument after an
// empty `--option=` as its value, so that form is refused before parsing; the defaults tool's
// arguments are its own.
void refuseEmptyInlineValues(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "defaults") return;
    if (argument.starts_with("--") && argument.find('=') == argument.size() - 1) {
      throw UsageError(argument.substr(0, argument.size() - 1) + ": the value is empty");
    }
  }
}

void refuseEmptyValues(const CLI::App& command) {
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_items_expected_max() == 0) continue;  // a flag
    for (const std::string& value : option->results()) {
      if (value.empty()) throw UsageError(option->get_name() + ": the value is empty");
    }
  }
  for (const CLI::App* subcommand : command.get_subcommands()) refuseEmptyValues(*subcommand);
}

// Whether CLI11 parsed `command`, which is null when it was not defined for this run.
bool ran(const CLI::App* command) {
  return command != nullptr && command->parsed();
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments,
                   const std::vector<widgetkit::WidgetDescription>& widgets) {
  CLI::App app{
      "The Toval widget extension in a stand-in of the phone's widget and Live Activity hosts."};
  app.name("toval-widgets");
  app.require_subcommand(1);
  app.fallthrough(false);
  // The renderer as the snapshot gate records it: what a reference drawn here depends on.
  app.set_version_flag(
      "--version",
      [] {
        std::string text = "toval-widgets " TOVAL_WIDGETS_VERSION "\n";
        try {
          text += fingerprintText(rendererFingerprint());
        } catch (const std::exception& error) {
          text += std::string("renderer: ") + error.what() + "\n";
        }
        text.pop_back();  // CLI11 ends the message itself
        return text;
      },
      "The tool's version and the libraries and fonts it draws with");

  GlobalOptions global;
  app.add_option("--containers", global.containers, "Root of the app-group containers")
      ->option_text("DIR (default: $XDG_DATA_HOME/toval-widgets/containers)");
  app.add_option("--now", global.now,
                 "The host clock, as an ISO-8601 instant (default: the system clock)")
      ->type_name("ISO-8601");
  app.add_option("--locale", global.locale,
                 "The user's locale: ar, en_US, ... (default: the environment's)")
      ->type_name("ID");
  app.add_option("--time-zone", global.timeZone,
                 "The user's time zone: Asia/Riyadh, ... (default: the environment's)")
      ->type_name("ID");
  app.add_option("--device", global.device,
                 "Device geometry: iphone-15-pro, iphone-15-pro-max, iphone-13-mini")
      ->type_name("NAME")
      ->capture_default_str();
  app.add_option("--os", global.os, "The running system's version: 16.4, 17.0, ...")
      ->type_name("VERSION")
      ->capture_default_str();
  app.add_option("--scheme", global.scheme, "Colour scheme: light or dark")
      ->type_name("SCHEME")
      ->capture_default_str();
  app.add_option("--text-size", global.textSize,
                 "The user's text size: xSmall ... xxxLarge, accessibility1 ... accessibility5")
      ->type_name("SIZE")
      ->capture_default_str();

  // Defining every command costs a data request more than answering it, so only the one the
  // arguments name is defined, unless none is clearly named.
  const std::string named =
      chosenCommand(arguments, {"widgets", "placeholder", "snapshot", "timeline", "render",
                                "activity", "inspect", "gallery", "defaults", "sweep", "doctor",
                                "simulate", "verify", "record", "preview"});
  const auto define = [&](const char* name, const char* description) {
    return named.empty() || named == name ? app.add_subcommand(name, description) : nullptr;
  };

  CLI::App* widgetsCommand = define("widgets", "The bundle's widgets, in order");
  CLI::App* placeholderCommand = define("placeholder", "The provider's placeholder entry");
  bool preview = false;
  CLI::App* snapshotCommand = define("snapshot", "A snapshot entry");
  if (snapshotCommand) {
    snapshotCommand->add_flag("--preview", preview, "Ask as the widget gallery does");
  }
  CLI::App* timelineCommand = define("timeline", "A timeline: its entries and reload policy");

  std::string family;
  std::string entryKind = "timeline";
  std::string out;
  std::string overlay;
  constexpr const char* overlayHelp =
      "accessibility: outline and number the accessibility elements, with a legend";
  const auto overlayCheck = [](const std::string& value) {
    return value == "accessibility" ? std::string()
                                    : "unknown overlay \"" + value + "\" (expected accessibility)";
  };
  CLI::App* renderCommand = define("render", "Draw the home widget to a PNG or SVG file");
  if (renderCommand) {
    renderCommand->add_option("--family", family, "small or medium")
        ->type_name("FAMILY")
        ->required();
    renderCommand->add_option("--entry", entryKind, "timeline, placeholder, snapshot or preview")
        ->type_name("ENTRY")
        ->capture_default_str();
    renderCommand->add_option("--out", out, "The image to write; .png or .svg")
        ->type_name("FILE")
        ->required();
    renderCommand->add_option("--overlay", overlay, overlayHelp)
        ->type_name("OVERLAY")
        ->check(overlayCheck);
  }

  std::string stateFile;
  std::string checkIn;
  std::string presentation;
  CLI::App* activityCommand = define("activity", "Draw a Live Activity presentation");
  if (activityCommand) {
    activityCommand
        ->add_option("--state", stateFile, "A state record (JSON) file, or - for standard input")
        ->type_name("FILE");
    activityCommand
        ->add_option("--check-in", checkIn, "The check-in instant, ISO-8601, instead of --state")
        ->type_name("ISO-8601");
    activityCommand
        ->add_option("--presentation", presentation, std::string(activityPresentationNames))
        ->type_name("PRESENTATION")
        ->required();
    activityCommand->add_option("--out", out, "The image to write; .png or .svg")
        ->type_name("FILE")
        ->required();
    activityCommand->add_option("--overlay", overlay, overlayHelp)
        ->type_name("OVERLAY")
        ->check(overlayCheck);
  }

  CLI::App* inspectCommand =
      define("inspect", "The laid-out tree and the accessibility elements, as JSON");
  CLI::App* inspectWidget = nullptr;
  CLI::App* inspectActivity = nullptr;
  if (inspectCommand) {
    inspectCommand->require_subcommand(1);
    inspectWidget = inspectCommand->add_subcommand("widget", "Inspect the home widget");
    inspectWidget->add_option("--family", family, "small or medium")
        ->type_name("FAMILY")
        ->required();
    inspectWidget->add_option("--entry", entryKind, "timeline, placeholder, snapshot or preview")
        ->type_name("ENTRY")
        ->capture_default_str();
    inspectActivity =
        inspectCommand->add_subcommand("activity", "Inspect a Live Activity presentation");
    inspectActivity
        ->add_option("--state", stateFile, "A state record (JSON) file, or - for standard input")
        ->type_name("FILE");
    inspectActivity
        ->add_option("--check-in", checkIn, "The check-in instant, ISO-8601, instead of --state")
        ->type_name("ISO-8601");
    inspectActivity
        ->add_option("--presentation", presentation, std::string(activityPresentationNames))
        ->type_name("PRESENTATION")
        ->required();
  }

  std::string galleryOut;
  std::string scenarios;
  std::string suiteFile;
  CLI::App* galleryCommand =
      define("gallery", "Every presentation in every variant, with an index.html contact sheet");
  if (galleryCommand) {
    galleryCommand->add_option("--out", galleryOut, "The folder to write")
        ->type_name("DIR")
        ->required();
    galleryCommand
        ->add_option("--scenarios", scenarios,
                     "A folder of scenario containers roots, one folder each")
        ->type_name("DIR");
    galleryCommand->add_option("--suite", suiteFile, "A suite file (JSON) of the axes to sweep")
        ->type_name("FILE");
  }

  SnapshotGateCommand snapshotGate;
  snapshotGate.addTo(define);

  CLI::App* defaultsCommand = define(
      "defaults",
      "Read and write a suite's store, like the phone's defaults tool:\n"
      "  defaults read SUITE [KEY]\n"
      "  defaults write SUITE KEY (-int N | -float X | -string S | -bool B | -date ISO-8601)\n"
      "  defaults delete SUITE [KEY]");
  if (defaultsCommand) {
    defaultsCommand->prefix_command();
    defaultsCommand->allow_extras();
  }

  SweepOptions sweepOptions;
  CLI::App* sweepCommand =
      named.empty() || named == "sweep" ? defineSweepCommand(app, sweepOptions) : nullptr;
  SimulateOptions simulateOptions;
  CLI::App* simulateCommand =
      named.empty() || named == "simulate" ? defineSimulateCommand(app, simulateOptions) : nullptr;

  DoctorOptions doctor;
  CLI::App* doctorCommand =
      named.empty() || named == "doctor" ? defineDoctor(app, doctor) : nullptr;

  PreviewOptions previewOptions;
  CLI::App* previewCommand = define(
      "preview", "A live page on the loopback that draws every presentation as its inputs change");
  if (previewCommand) addPreviewOptions(*previewCommand, previewOptions);

  // After the commands, which would otherwise each inherit it.
  app.footer(
      "Example:\n"
      "  toval-widgets --locale ar --scheme dark render --family medium --out medium.png\n"
      "Each command's own options: toval-widgets COMMAND --help");

  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    refuseEmptyInlineValues(arguments);
    app.parse(reversed);
    refuseEmptyValues(app);
  } catch (const UsageError& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitUsage;
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    std::cerr << "toval-widgets: error: " << usageErrorText(app, error) << " (see --help)\n";
    return exitUsage;
  }

  try {
    const bool answersData = ran(placeholderCommand) || ran(snapshotCommand) ||
                             ran(timelineCommand) || ran(defaultsCommand) || ran(doctorCommand);
    const HostWorld world = worldOf(global, !answersData);
    world.install();

    if (ran(widgetsCommand)) {
      std::cout << widgetsJson(widgets, world);
    } else if (ran(placeholderCommand)) {
      std::cout << entryJson(homeWidget(widgets).placeholder({}));
    } else if (ran(snapshotCommand)) {
      std::cout << entryJson(homeWidget(widgets).snapshot({.isPreview = preview}));
    } else if (ran(timelineCommand)) {
      std::cout << timelineJson(homeWidget(widgets).timeline({}));
    } else if (ran(renderCommand)) {
      const ui::WidgetFamily widgetFamily = familyNamed(family);
      const auto entry = entryFor(homeWidget(widgets), entryKind, widgetFamily, world);
      imageFormatOf(out);
      writeImage(withOverlay(drawWidget(entry, widgetFamily, world), overlay, world), out);
    } else if (ran(activityCommand)) {
      const ActivityPresentation chosen = presentationNamed(presentation);
      imageFormatOf(out);
      const auto& activity = activityWidget(widgets);
      const auto presentations =
          presentationsFor(activity, stateRecord(activity, stateFile, checkIn));
      writeImage(withOverlay(drawActivity(presentations, chosen, world), overlay, world), out);
    } else if (ran(inspectWidget)) {
      const ui::WidgetFamily widgetFamily = familyNamed(family);
      const auto entry = entryFor(homeWidget(widgets), entryKind, widgetFamily, world);
      std::cout << inspectionJson(drawWidget(entry, widgetFamily, world));
    } else if (ran(inspectActivity)) {
      const ActivityPresentation chosen = presentationNamed(presentation);
      const auto& activity = activityWidget(widgets);
      const auto presentations =
          presentationsFor(activity, stateRecord(activity, stateFile, checkIn));
      std::cout << inspectionJson(drawActivity(presentations, chosen, world));
    } else if (ran(galleryCommand)) {
      const auto axes = suiteFile.empty() ? std::nullopt : std::optional(readSuiteFile(suiteFile));
      const std::filesystem::path index = writeGallery(
          makeSuite(
              widgets, world,
              scenarios.empty() ? std::nullopt : std::optional<std::filesystem::path>(scenarios),
              axes),
          galleryOut);
      std::cout << index.string() << "\n";
    } else if (ran(sweepCommand)) {
      checkSweepOptions(sweepOptions, world);
      const auto& activity = activityWidget(widgets);
      const auto presentations = presentationsFor(
          activity, stateRecord(activity, sweepOptions.stateFile, sweepOptions.checkIn));
      return runSweep(sweepOptions, presentations, world, std::cerr);
    } else if (ran(simulateCommand)) {
      return runSimulate(simulateOptions, homeWidget(widgets), world, std::cerr);
    } else if (snapshotGate.ran()) {
      return snapshotGate.run(widgets, world);
    } else if (ran(defaultsCommand)) {
      return runDefaults(defaultsCommand->remaining(), std::cout, std::cerr);
    } else if (ran(previewCommand)) {
      return runPreview(previewOptions, world, widgets);
    } else if (ran(doctorCommand)) {
      return runDoctor(
          doctor, widgets,
          [&](const auto& activity) { return stateRecord(activity, doctor.stateFile, ""); },
          std::cout);
    }
    return exitSuccess;
  } catch (const UsageError& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitUsage;
  } catch (const std::exception& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitRequestFailed;
  }
}

}  // namespace host
