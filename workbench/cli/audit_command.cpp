/*
 * Turns the audit's options into an AuditOptions, runs the audit and makes its result an exit
 * status. Files are checked for reading before they are parsed, and an option left empty keeps the
 * default already in the options.
 */
#include "workbench/cli/audit_command.hpp"

#include "platform/host/address_space.hpp"
#include "workbench/audit/audit.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/gate/parallel_runs.hpp"

namespace host {

int runAuditCommand(const Request& request) {
  AuditOptions options;
  options.axes = defaultAuditAxes(request.widgets);
  // A file that cannot be read is exit 1 and a malformed one 2, as for the gate's suite files.
  if (const std::string& suite = request.text("--suite"); !suite.empty()) {
    requireReadable("--suite", suite, PathKind::file);
    // The default axes go in as the base and the result replaces them, so they must be set first.
    options.axes = fromOption("--suite", [&] { return readAuditSuite(suite, options.axes); });
  }
  if (const std::string& allow = request.text("--allow"); !allow.empty()) {
    requireReadable("--allow", allow, PathKind::file);
    options.allowed = fromOption("--allow", [&] { return readAllowList(allow); });
  }
  if (const std::string& report = request.text("--report"); !report.empty()) {
    refuseNonFolder("--report", report);
    options.report = report;
  }
  if (const std::string& json = request.text("--json"); !json.empty()) options.json = json;
  // An integer option without a default reads 0 when not given, so 0 keeps the budget AuditOptions
  // starts with.
  if (const int budget = request.integer("--budget"); budget > 0) options.budget = budget;
  options.threads = drawingThreads();
  requireAddressSpace(galleryAddressSpace, "audit the presentations");
  // The axes come from the suite, so an InputError out of the run becomes a usage error under
  // --suite.
  const AuditResult result = fromOption(
      "--suite", [&] { return runAudit(request.widgets, request.world, options, request.err); });
  return result.failed() ? exitRequestFailed : exitSuccess;
}

}  // namespace host
