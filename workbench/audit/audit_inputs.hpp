#pragma once

// The stores and state records the audit lays its variants out from. Every point of the store's
// axes is written through the shared defaults, as the app writes it, into a containers root of its
// own under a private temporary folder, removed with everything in it when the audit ends; every
// instant's state record is the one the activity's own encoder writes for a check-in that long
// before the audit's instant.
//
// For the commands that reproduce a fault, the inputs they need are copied into a folder of the
// audit's own: stores/, states/ and strings/ (the pseudo-locale's table).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/audit/audit_suite.hpp"

namespace host {

class AuditInputs {
 public:
  // Writes the stores on `threads` threads. Throws RequestError naming what could not be
  // written, leaving nothing behind.
  AuditInputs(const AuditAxes& axes, const widgetkit::StoreInputs& store,
              const widgetkit::ActivityWidgetDescription* activity, foundation::Date now,
              unsigned threads);
  ~AuditInputs();
  AuditInputs(const AuditInputs&) = delete;
  AuditInputs& operator=(const AuditInputs&) = delete;

  // The store at a point of the store's axes (a value's position on each).
  std::size_t storeAt(const std::vector<std::size_t>& positions) const;
  const std::filesystem::path& storeRoot(std::size_t store) const { return stores_.at(store); }
  std::size_t storeCount() const { return stores_.size(); }
  // "attendance at work, usual time; leave 0"
  std::string storeName(std::size_t store) const;
  const std::string& suiteName() const { return suite_; }

  // The state record for the instant axis' `elapsed`-th value; empty without an activity.
  const std::string& stateRecord(std::size_t elapsed) const { return records_.at(elapsed); }

  // Copies into `folder` (prepared by prepareInputsFolder) what a command needs, returning the
  // path it names: a containers root, a state record file, a folder of string tables. Throws
  // RequestError when a folder on the way is a link or something else stands in a name.
  std::filesystem::path exportStore(std::size_t store, const std::filesystem::path& folder) const;
  std::filesystem::path exportState(std::size_t elapsed, const std::filesystem::path& folder) const;
  static std::filesystem::path exportStrings(const std::map<std::string, std::string>& entries,
                                             const std::filesystem::path& folder);

 private:
  std::vector<std::size_t> positionsOf(std::size_t store) const;

  const AuditAxes& axes_;
  std::string suite_;
  std::filesystem::path root_;
  std::vector<std::filesystem::path> stores_;
  std::vector<std::string> records_;
};

// Makes `folder` when it is missing. Throws RequestError, touching nothing, when it is a link or
// not a folder, or holds anything but stores/, states/ and strings/ (an earlier audit's inputs).
void prepareInputsFolder(const std::filesystem::path& folder);

}  // namespace host
