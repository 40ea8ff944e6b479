// The only translation unit that includes CLI11: the commands' table (commands.hpp) becomes its
// subcommands here, and nowhere else is an argument parsed.

#include "workbench/cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <deque>
#include <iostream>

#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/world_settings.hpp"
#include "workbench/cli/commands.hpp"
#include "workbench/gate/renderer_fingerprint.hpp"

namespace host {
namespace {

// A command defined for this run: where CLI11 writes its options' values.
struct Defined {
  const Command* command;
  CLI::App* app;
  OptionValues values;
};

void addOption(CLI::App& app, const Option& option, OptionValue& value) {
  const std::string name(option.name);
  CLI::Option* added = nullptr;
  switch (option.kind) {
    case Option::Kind::flag:
      app.add_flag(name, value.flag, option.help);
      return;
    case Option::Kind::text:
      value.text = option.defaultValue;
      added = app.add_option(name, value.text, option.help);
      break;
    case Option::Kind::texts:
      added = app.add_option(name, value.texts, option.help);
      break;
    case Option::Kind::real:
      value.real = option.defaultValue.empty() ? 0 : std::stod(option.defaultValue);
      added = app.add_option(name, value.real, option.help);
      if (option.range) added->check(CLI::Range(option.range->first, option.range->second));
      break;
    case Option::Kind::integer:
      value.integer = option.defaultValue.empty() ? 0 : std::stoi(option.defaultValue);
      added = app.add_option(name, value.integer, option.help);
      if (option.range) {
        added->check(CLI::Range(static_cast<int>(option.range->first),
                                static_cast<int>(option.range->second)));
      }
      break;
  }
  if (!option.typeName.empty()) added->type_name(std::string(option.typeName));
  if (option.required) added->required();
  if (!option.defaultValue.empty()) added->capture_default_str();
  if (option.check) added->check(option.check);
}

// Adds `command` to `parent`, and each leaf command to `defined`.
void define(CLI::App& parent, const Command& command, std::deque<Defined>& defined) {
  CLI::App* app = parent.add_subcommand(std::string(command.name), command.summary);
  if (command.takesWords) {
    app->prefix_command();
    app->allow_extras();
  }
  if (!command.subcommands.empty()) {
    app->require_subcommand(1);
    for (const Command& subcommand : command.subcommands) define(*app, subcommand, defined);
    return;
  }
  Defined& leaf = defined.emplace_back(Defined{&command, app, {}});
  for (const Option& option : command.options) {
    addOption(*app, option, leaf.values[std::string(option.name)]);
  }
}

// The command the arguments name: the first argument after the world's options and their
// values. Null when there is none, when help is asked for or when an option is one this scan
// does not know; every command is then defined, so CLI11 answers as it always does.
const Command* namedCommand(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument[0] != '-') {
      for (const Command& command : commands()) {
        if (argument == command.name) return &command;
      }
      return nullptr;
    }
    const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
    if (std::none_of(worldOptions().begin(), worldOptions().end(),
                     [&](const WorldOption& world) { return world.option.name == name; })) {
      return nullptr;
    }
    if (name.size() == argument.size()) ++i;  // its value is the next argument
  }
  return nullptr;
}

// An empty value is a usage error, not the option's default: `--now ""` would otherwise mean the
// system clock and `--locale ""` the environment's locale. CLI11 takes the argument after an
// empty `--option=` as its value, so that form is refused before parsing; the words of a command
// that reads its own are left to it.
void refuseEmptyInlineValues(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const bool takesWords = std::any_of(commands().begin(), commands().end(), [&](const auto& c) {
      return c.takesWords && argument == c.name;
    });
    if (takesWords) return;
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

// CLI11 reports a missing command before the word or option it could not place ("A subcommand is
// required" for `toval-widgets rendr`): this names that word instead, or lists the commands.
std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) return error.what();
  // The deepest command parsed, which is the one missing its command when that is the fault.
  const CLI::App* at = &app;
  while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
  const std::vector<const CLI::App*> defined =
      at->get_subcommands([](const CLI::App*) { return true; });
  if (at->get_require_subcommand_min() == 0 || defined.empty()) return error.what();

  const std::string whose = at == &app ? "" : at->get_name() + ": ";
  const std::vector<std::string> left = app.remaining(true);
  std::string names;
  for (const CLI::App* command : defined) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  if (left.empty()) return whose + "a command is required: " + names;
  const std::string& first = left.front();
  if (!first.empty() && first[0] == '-') return whose + "unknown option " + first;
  return whose + "unknown command \"" + first + "\": expected one of " + names;
}

// The world the world's options describe, with the string table when the command shows text.
HostWorld worldOf(const OptionValues& values, bool showsText) {
  WorldSettings settings;
  for (const WorldOption& world : worldOptions()) {
    const std::string& value = values.find(world.option.name)->second.text;
    if (value.empty()) continue;  // not given, and without a default
    settings[world.setting] = value;
  }
  HostWorld base;
  base.containersRoot = foundation::UserDefaults::defaultContainersRoot();
  HostWorld world;
  try {
    world = worldFrom(settings, std::move(base));
  } catch (const WorldSettingError& error) {
    const auto named =
        std::find_if(worldOptions().begin(), worldOptions().end(),
                     [&](const WorldOption& o) { return o.setting == error.setting(); });
    throw UsageError(std::string(named->option.name) + ": " + error.what());
  }
  if (showsText) {
    world.stringTable = ui::loadStringTable(stringsBundle(), world.effectiveLocale().identifier());
  }
  return world;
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
          requireAddressSpace(drawingAddressSpace, "draw");
          text += fingerprintText(rendererFingerprint());
        } catch (const std::exception& error) {
          text += std::string("renderer: ") + error.what() + "\n";
        }
        text.pop_back();  // CLI11 ends the message itself
        return text;
      },
      "The tool's version and the libraries and fonts it draws with");

  OptionValues worldValues;
  for (const WorldOption& world : worldOptions()) {
    addOption(app, world.option, worldValues[std::string(world.option.name)]);
  }

  // Defining every command costs a data request more than answering it, so only the one the
  // arguments name is defined, unless none is clearly named.
  std::deque<Defined> defined;
  const Command* named = namedCommand(arguments);
  for (const Command& command : commands()) {
    if (named == nullptr || named == &command) define(app, command, defined);
  }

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

  const auto ran = std::find_if(defined.begin(), defined.end(),
                                [](const Defined& leaf) { return leaf.app->parsed(); });
  if (ran == defined.end()) return exitSuccess;
  try {
    const HostWorld world = worldOf(worldValues, ran->command->showsText);
    // The run's world for what the command asks of the extension and the store on this thread;
    // drawing opens it again itself, as it does on any thread.
    const foundation::WorldScope scope(world.threadWorld());
    const std::vector<std::string> words =
        ran->command->takesWords ? ran->app->remaining() : std::vector<std::string>{};
    return ran->command->run(Request{.widgets = widgets,
                                     .world = world,
                                     .values = ran->values,
                                     .words = words,
                                     .out = std::cout,
                                     .err = std::cerr});
  } catch (const UsageError& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitUsage;
  } catch (const InputError& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitUsage;
  } catch (const std::exception& error) {
    std::cerr << "toval-widgets: error: " << error.what() << "\n";
    return exitRequestFailed;
  }
}

}  // namespace host
