#pragma once

// The audit's report (`--report DIR`): DIR/index.html lists every fault, the most severe first,
// each with the picture of its smallest input (drawn only for the report) with its element
// outlined, its words there and the inspect command that shows it; allowed faults say why, and
// allowed faults no longer found are named. It opens from the file system.

#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/host/surface.hpp"
#include "workbench/audit/audit.hpp"
#include "workbench/gate/report_folder.hpp"

namespace host {

// What an audit report leaves in its folder: index.html, images/*.smallest.png, inputs/.
const ReportKind& auditReport();

// `pictures`: each fault's smallest input drawn, in the order of result.faults. The folder has
// been prepared with prepareReportFolder(folder, auditReport()).
void writeAuditReport(const std::filesystem::path& folder, const AuditResult& result,
                      const std::vector<Surface>& pictures, std::ostream& progress);

}  // namespace host
