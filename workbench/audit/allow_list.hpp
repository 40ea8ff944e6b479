#pragma once

// The faults a project knows and accepts for now, each with its reason: `--allow FILE`, JSON
// {"faults": [{"code", "presentation", "element", "reason"}]}. An allowed fault is reported as
// such and does not fail the audit; one that no longer occurs is named so the list can shrink.

#include <filesystem>
#include <string>
#include <vector>

#include "workbench/audit/audit_suite.hpp"

namespace host {

struct AllowedFault {
  std::string code;
  std::string presentation;
  std::string element;
  std::string reason;

  friend bool operator==(const AllowedFault&, const AllowedFault&) = default;
};

// Throws InputError naming the file and the key: not JSON, larger than 1 MiB, nested too deep, an
// unknown key, a code or presentation no audit gives, an empty field, a fault listed twice.
std::vector<AllowedFault> readAllowList(const std::filesystem::path& file);

// The codes the audit's findings carry.
const std::vector<std::string>& auditCodes();

}  // namespace host
