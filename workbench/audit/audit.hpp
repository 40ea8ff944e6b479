#pragma once

// The audit: a gate with no references. It lays out every presentation over the input space
// (audit_suite.hpp), or a budget's even sample of it, without drawing a pixel, and finds what
// inspect and the sweep would flag (audit_findings.hpp). Findings with the same code, presentation
// and element are one fault, counted over the variants that show it and shown by its smallest
// input: from the smallest variant that shows it, each axis in turn is moved towards its first
// value as far as the fault still shows (least text size, shortest text, smallest balance,
// earliest instant, then the default device, scheme and system), until no axis moves.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/audit/allow_list.hpp"
#include "workbench/audit/audit_findings.hpp"
#include "workbench/audit/audit_suite.hpp"
#include "workbench/audit/audit_variants.hpp"

namespace host {

// Without a budget every variant is laid out, up to this many.
inline constexpr std::uint64_t auditVariantsWithoutBudget = 100000;

struct AuditOptions {
  AuditAxes axes;
  std::optional<std::uint64_t> budget;
  std::vector<AllowedFault> allowed;
  std::optional<std::filesystem::path> report;  // a folder for index.html, images/ and inputs/
  std::optional<std::filesystem::path> json;
  unsigned threads = 1;
};

// A fault's smallest input, as the output shows it.
struct SmallestInput {
  std::string device, textSize, scheme, systemVersion, locale, timeZone, now;
  // The home widget's store: each axis with its value there.
  std::vector<std::pair<std::string, widgetkit::StoreInputValue>> store;
  // A Live Activity's state record: seconds since check-in, and the check-in.
  std::optional<double> elapsed;
  std::optional<std::string> checkIn;
  // What the command needs, where it was written (none without --json or --report).
  std::optional<std::filesystem::path> containers, stateFile, strings;

  // "accessibility3, ar, attendance no state; leave 0, iphone-15-pro, light, 17.0"
  std::string words() const;
};

struct AuditFault {
  std::string code;
  Severity severity = Severity::warning;
  std::string presentation;
  std::string element;
  std::uint64_t count = 0;  // of the variants laid out
  SmallestInput smallest;
  VariantKey smallestVariant;
  std::string message;                 // at the smallest input
  foundation::Rect frame;              // the element's there
  std::optional<std::string> allowed;  // the allow list's reason
  std::string command;                 // inspect at the smallest input; empty when not written
};

struct AuditStatistics {
  std::uint64_t sampleLayouts = 0;
  std::uint64_t shrinkLayouts = 0;
  double sampleSeconds = 0;
  double shrinkSeconds = 0;
};

struct AuditResult {
  std::uint64_t space = 0;     // variants the axes make
  std::uint64_t variants = 0;  // laid out of them
  // Most severe first, then those not allowed, then by how many variants show them.
  std::vector<AuditFault> faults;
  std::vector<AllowedFault> stale;  // allowed, but shown by no variant laid out
  AuditStatistics statistics;

  // Whether a fault of severity error is not allowed.
  bool failed() const;
};

// Runs the audit in `world`'s instant and zone (its own axes stand for the rest), writes the
// report and the JSON when asked, and reports each fault on `err` in one line. Throws
// RequestError when something cannot be written, InputError when the axes make too many
// variants.
AuditResult runAudit(const std::vector<widgetkit::WidgetDescription>& widgets,
                     const HostWorld& world, const AuditOptions& options, std::ostream& err);

}  // namespace host
