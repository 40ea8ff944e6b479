// The only translation unit that includes CLI11: the commands' table (commands.hpp) becomes its
// subcommands here, and nowhere else is an argument parsed.

#include "workbench/cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iostream>

#include "platform/foundation/quoted_text.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/world_settings.hpp"
#include "platform/widgetkit/finding.hpp"
#include "workbench/cli/commands.hpp"
#include "workbench/cli/message_line.hpp"
#include "workbench/gate/renderer_fingerprint.hpp"

namespace host {
namespace {

// A command defined for this run: where CLI11 writes its options' values.
struct Defined {
  const Command* command;
  CLI::App* app;
  OptionValues values;
};

std::string numberText(double number) {
  char text[32];
  const auto end = std::to_chars(std::begin(text), std::end(text), number).ptr;
  return std::string(text, end);
}

// A number option's value, checked in our words: CLI11's range check lets "nan" through (it
// compares false with both ends) and says "Value abc not in range 0.000000 to 1.000000".
std::function<std::string(const std::string&)> numberCheck(const Option& option) {
  const bool whole = option.kind == Option::Kind::integer;
  const std::optional<std::pair<double, double>> range = option.range;
  return [whole, range](const std::string& text) -> std::string {
    double number = 0;
    const char* const end = text.data() + text.size();
    bool read = false;
    if (whole) {
      long long integer = 0;
      const auto parsed = std::from_chars(text.data(), end, integer);
      read = parsed.ec == std::errc() && parsed.ptr == end;
      number = static_cast<double>(integer);
    } else {
      const auto parsed = std::from_chars(text.data(), end, number);
      read = parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(number);
    }
    if (read && (!range || (number >= range->first && number <= range->second))) return {};
    std::string expected = whole ? "a whole number" : "a number";
    if (range) expected += " from " + numberText(range->first) + " to " + numberText(range->second);
    return foundation::escapedText(text) + " is not " + expected;
  };
}

// What the help shows after the option's name: what it takes, its range and its default, in our
// words ("P (0..1, default 1)"), not CLI11's ("FLOAT:FLOAT in [0 - 1]=1"). An option without a
// type name shows CLI11's word for its kind, which the help's test refuses.
std::string shownType(const Option& option) {
  std::string shown(option.typeName);
  if (shown.empty()) {
    shown = option.kind == Option::Kind::real      ? "FLOAT"
            : option.kind == Option::Kind::integer ? "INT"
                                                   : "TEXT";
  }
  std::string notes;
  if (option.range) {
    notes = numberText(option.range->first) + ".." + numberText(option.range->second);
  }
  if (!option.defaultValue.empty()) {
    notes += (notes.empty() ? "default " : ", default ") + option.defaultValue;
  }
  return notes.empty() ? shown : shown + " (" + notes + ")";
}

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
      added->check(numberCheck(option));
      break;
    case Option::Kind::integer:
      value.integer = option.defaultValue.empty() ? 0 : std::stoi(option.defaultValue);
      added = app.add_option(name, value.integer, option.help);
      added->check(numberCheck(option));
      break;
  }
  added->type_name(shownType(option));
  if (option.required) added->required();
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
  return whose + "unknown command " + foundation::quotedText(first) + ": expected one of " + names;
}

bool isOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word[1] != '.' &&
         !std::isdigit(static_cast<unsigned char>(word[1]));
}

// The command as its help names it: "render", "inspect widget".
std::string commandPath(const CLI::App& command) {
  std::string path = command.get_name();
  for (const CLI::App* parent = command.get_parent(); parent != nullptr && parent->get_parent();
       parent = parent->get_parent()) {
    path = parent->get_name() + " " + path;
  }
  return path;
}

bool isUnder(const CLI::App* command, const CLI::App* group) {
  for (; command != nullptr; command = command->get_parent()) {
    if (command == group) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

// The one of `names` that `name` looks like a slip for, or empty.
std::string_view nearestOption(std::string_view name, const std::vector<std::string_view>& names) {
  const auto bare = [](std::string_view option) {
    const std::size_t start = option.find_first_not_of('-');
    return start == std::string_view::npos ? std::string_view() : option.substr(start);
  };
  for (const std::string_view candidate : names) {
    if (widgetkit::isNearMiss(bare(name), bare(candidate))) return candidate;
  }
  return {};
}

// The first option no command took, said as what it is: one of the world's given after the
// command, a command's given before it, or one nobody has (with the nearest the command has).
// CLI11 would say "The following arguments were not expected: dark --scheme", or, for a misspelt
// required option, that the option is required. Empty when no option is left over.
std::string unplacedOptionText(const CLI::App& app, const std::deque<Defined>& defined) {
  std::vector<const CLI::App*> chain{&app};
  while (!chain.back()->get_subcommands().empty()) {
    chain.push_back(chain.back()->get_subcommands().front());
  }
  for (const CLI::App* at : chain) {
    const auto leaf = std::find_if(defined.begin(), defined.end(),
                                   [&](const Defined& command) { return command.app == at; });
    if (leaf != defined.end() && leaf->command->takesWords) return {};  // its words are its own
    const std::vector<std::string> left = at->remaining();
    // A word before any command is an unknown command, which usageErrorText names.
    if (at == &app && !left.empty() && !isOptionWord(left.front())) return {};
    const auto word = std::find_if(left.begin(), left.end(), isOptionWord);
    if (word == left.end()) continue;
    const std::string_view name = std::string_view(*word).substr(0, word->find('='));
    const std::string shown = foundation::escapedText(name);
    const bool global =
        std::any_of(worldOptions().begin(), worldOptions().end(),
                    [&](const WorldOption& world) { return world.option.name == name; });
    if (at != &app && name == "--version") {
      return "--version is asked of the tool, before any command: toval-widgets --version";
    }
    if (at != &app && global) {
      std::string example = "toval-widgets " + *word;
      if (word->find('=') == std::string::npos && word + 1 != left.end() &&
          !isOptionWord(word[1])) {
        example += " " + word[1];
      }
      return shown + " is a global option: it goes before the command, as in " +
             foundation::escapedText(example + " " + commandPath(*at));
    }
    std::vector<std::string_view> names;
    if (leaf != defined.end()) {
      for (const Option& option : leaf->command->options) names.push_back(option.name);
    } else {
      std::vector<std::string> owners;
      for (const Defined& command : defined) {
        const auto& options = command.command->options;
        if (isUnder(command.app, at) &&
            std::any_of(options.begin(), options.end(),
                        [&](const Option& option) { return option.name == name; })) {
          owners.push_back(commandPath(*command.app));
        }
      }
      if (!owners.empty()) {
        return shown + " is an option of " + joined(owners) + ": it goes after the command";
      }
      if (at == &app) {
        for (const WorldOption& world : worldOptions()) names.push_back(world.option.name);
        names.push_back("--version");
      }
    }
    names.push_back("--help");
    std::string text = (at == &app ? "" : commandPath(*at) + ": ") + "unknown option " + shown;
    if (const std::string_view near = nearestOption(name, names); !near.empty()) {
      text += " (did you mean " + std::string(near) + "?)";
    }
    return text;
  }
  return {};
}

// A file or folder an option of this run names.
struct GivenPath {
  std::string_view option;
  std::string value;
};

// Options that name a file or a folder say so in their type name.
bool takesPath(const Option& option) {
  return option.typeName.starts_with("FILE") || option.typeName.starts_with("DIR");
}

std::vector<GivenPath> givenPaths(const Command& command, const OptionValues& values,
                                  const OptionValues& worldValues) {
  std::vector<GivenPath> given;
  const auto add = [&](const Option& option, const OptionValues& from) {
    const std::string& value = from.find(option.name)->second.text;
    if (takesPath(option) && !value.empty() && value != "-") given.push_back({option.name, value});
  };
  for (const Option& option : command.options) add(option, values);
  for (const WorldOption& world : worldOptions()) add(world.option, worldValues);
  return given;
}

std::filesystem::path normalPath(const std::string& path) {
  std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

// Whether `inner` is `outer` or inside it, as written.
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const auto [in, out] = std::mismatch(inner.begin(), inner.end(), outer.begin(), outer.end());
  return out == outer.end();
}

// The option whose file or folder the failure is about: the one naming the deepest path that
// holds the failed one (each, when several name it), found by the path a filesystem error
// carries, else by a path the text names in full. None when the path is no option's.
std::vector<std::string> pathOwners(const std::exception& failure,
                                    const std::vector<GivenPath>& given) {
  std::size_t longest = 0;
  std::vector<std::string> owners;
  const auto claim = [&](const GivenPath& path) {
    if (path.value.size() > longest) owners.clear();
    if (path.value.size() >= longest) owners.emplace_back(path.option);
    longest = std::max(longest, path.value.size());
  };
  if (const auto* error = dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) {
    const std::filesystem::path failed = normalPath(error->path1().string());
    for (const GivenPath& path : given) {
      if (isWithin(failed, normalPath(path.value))) claim(path);
    }
    // A folder made for the file an option names: --junit's.
    if (owners.empty()) {
      for (const GivenPath& path : given) {
        if (isWithin(normalPath(path.value), failed)) claim(path);
      }
      if (owners.size() > 1) owners.clear();
    }
    return owners;
  }
  const std::string_view text = failure.what();
  for (const GivenPath& path : given) {
    for (std::size_t at = text.find(path.value); at != std::string_view::npos;
         at = text.find(path.value, at + 1)) {
      const std::size_t end = at + path.value.size();
      const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '"';
      const bool ends = end == text.size() ||
                        std::string_view(" :\"/),").find(text[end]) != std::string_view::npos;
      if (starts && ends) {
        claim(path);
        break;
      }
    }
  }
  return owners;
}

// A failed request as its one line: a filesystem error as "cannot create directories PATH:
// REASON" rather than the library's "filesystem error: cannot create directories: REASON [PATH]",
// and the option whose file or folder it is about in front.
std::string failureText(const std::exception& failure, const std::vector<GivenPath>& given) {
  std::string text = failure.what();
  if (const auto* error = dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) {
    // libstdc++'s form: "filesystem error: " WHAT ": " REASON " [" PATH "]"...
    const std::string reason = error->code().message();
    std::string what = text;
    if (what.starts_with("filesystem error: ")) what.erase(0, 18);
    const std::size_t cut = what.find(": " + reason);
    if (cut != std::string::npos) what.erase(cut);
    text = what + " " + error->path1().string() + ": " + reason;
  }
  if (text.starts_with("--")) return text;  // the command named its option itself
  const std::vector<std::string> owners = pathOwners(failure, given);
  return owners.empty() ? text : joined(owners) + ": " + text;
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
    std::cerr << messageLine("error", error.what());
    return exitUsage;
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    std::string text = unplacedOptionText(app, defined);
    if (text.empty()) text = usageErrorText(app, error);
    std::cerr << messageLine("error", text + " (see --help)");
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
    std::cerr << messageLine("error", error.what());
    return exitUsage;
  } catch (const InputError& error) {
    std::cerr << messageLine("error", error.what());
    return exitUsage;
  } catch (const std::exception& error) {
    std::cerr << messageLine(
        "error", failureText(error, givenPaths(*ran->command, ran->values, worldValues)));
    return exitRequestFailed;
  }
}

}  // namespace host
