#pragma once

// The shape of every command of the command line: its name, what it does, its options as data,
// and its run, which gets the request those options describe. The commands themselves are one
// table (commands.hpp); only the command line's parser reads the options (command_line.cpp).

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

// Bad usage: an unknown name or an unreadable value on the command line (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Option {
  // text: a value as given; texts: each value of an option that may be given again; flag: present
  // or not; real and integer: a number in `range`.
  enum class Kind { text, texts, flag, real, integer };

  std::string_view name;  // "--family"
  std::string help;
  std::string_view typeName = {};  // shown after the name; empty: TEXT, FLOAT or INT by kind
  Kind kind = Kind::text;
  bool required = false;
  // The value when the option is not given, shown in the help; none when empty.
  std::string defaultValue = {};
  std::optional<std::pair<double, double>> range = {};
  // What is wrong with a value, or empty when nothing is.
  std::function<std::string(const std::string&)> check = {};
};

// One option's value after parsing, in the field of its kind.
struct OptionValue {
  std::string text;
  std::vector<std::string> texts;
  bool flag = false;
  double real = 0;
  int integer = 0;
};

using OptionValues = std::map<std::string, OptionValue, std::less<>>;

struct Request {
  const std::vector<widgetkit::WidgetDescription>& widgets;
  const HostWorld& world;
  const OptionValues& values;
  const std::vector<std::string>& words;  // what follows a command that takes words
  std::ostream& out;
  std::ostream& err;

  // The option's value, its default, or empty; the option must be one of the command's.
  const std::string& text(std::string_view option) const { return value(option).text; }
  const std::vector<std::string>& texts(std::string_view option) const {
    return value(option).texts;
  }
  bool flag(std::string_view option) const { return value(option).flag; }
  double real(std::string_view option) const { return value(option).real; }
  int integer(std::string_view option) const { return value(option).integer; }

 private:
  const OptionValue& value(std::string_view option) const {
    const auto found = values.find(option);
    if (found == values.end()) throw std::logic_error("no option " + std::string(option));
    return found->second;
  }
};

struct Command {
  std::string_view name;
  std::string summary;
  std::vector<Option> options = {};
  // The exit status. Null for a command that is only its subcommands, one of which is required.
  int (*run)(const Request&) = nullptr;
  std::vector<Command> subcommands = {};
  // Whether the command shows the extension's texts, so that its world needs the locale's
  // string table (and, without --locale, the environment's locale, which loads ICU).
  bool showsText = true;
  // Whether the command reads the words after it itself (the defaults tool's own grammar).
  bool takesWords = false;
};

}  // namespace host
