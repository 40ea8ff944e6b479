/*
 * Rewords the parser's error for a missing command, so that the user sees which word was wrong or
 * which commands exist, and passes other errors through unchanged.
 */
#include "workbench/cli/usage_error_text.hpp"

namespace host {

std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) return error.what();
  // The deepest command parsed, which is the one missing its command when that is the fault.
  const CLI::App* at = &app;
  while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
  // The filter that accepts everything yields the defined subcommands; the call without one,
  // above, yields those parsed.
  const std::vector<const CLI::App*> commands =
      at->get_subcommands([](const CLI::App*) { return true; });
  // A missing required option raises the same error type, so where no command is due the parser's
  // own text stands.
  if (at->get_require_subcommand_min() == 0 || commands.empty()) return error.what();

  const std::string whose = at == &app ? "" : at->get_name() + ": ";
  // The leftover words, nested commands included, tell a mistyped word from none at all.
  const std::vector<std::string> left = app.remaining(true);
  std::string names;
  for (const CLI::App* command : commands)
    names += (names.empty() ? "" : ", ") + command->get_name();
  if (left.empty()) return whose + "a command is required: " + names;
  const std::string& first = left.front();
  if (!first.empty() && first[0] == '-') return whose + "unknown option " + first;
  return whose + "unknown command \"" + first + "\": expected one of " + names;
}

}  // namespace host
