#pragma once

// The audit's JSON document (`--json FILE`): {schemaVersion, space, variants, faults: [{code,
// severity, presentation, element, count, message, allowed, smallest: {world, store, state},
// command}], staleAllowed, layouts}. The one unit of the audit that prints JSON: when the house's
// one printer takes the host's shapes, this is the function that moves to it.

#include <string>

#include "workbench/audit/audit.hpp"

namespace host {

inline constexpr int auditSchemaVersion = 1;

std::string auditJson(const AuditResult& result);

}  // namespace host
