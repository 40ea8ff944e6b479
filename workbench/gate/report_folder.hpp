#pragma once

// The folder a gate run writes its report into. It is the run's own or it is left alone: a run
// writes only into a folder that is new, empty or an earlier report, and never through a link, so
// that `--report` pointed at a project folder, or an images/ folder linked to someone's pictures,
// loses nothing.

#include <filesystem>
#include <string_view>
#include <vector>

namespace host {

// What one kind of report leaves in its folder, so that a run can tell an earlier one of its kind.
struct ReportKind {
  std::string_view name;      // "snapshot report", in messages
  std::string_view pageMark;  // what its index.html carries: "<title>Snapshot report</title>"
  std::vector<std::string_view> imageEndings;  // of the images it writes into images/
  std::vector<std::string_view> folders;       // the folders it makes beside index.html
};

// The gate's: `.reference.png`, `.actual.png` and `.diff.png` images.
const ReportKind& snapshotReport();

// Makes `folder` and `folder/images` if they are missing and removes the images an earlier run
// left there (files with the kind's endings, nothing else). Throws RequestError, having touched
// nothing, when either is a link or not a folder, or when `folder` holds something other than a
// report of the kind.
void prepareReportFolder(const std::filesystem::path& folder,
                         const ReportKind& kind = snapshotReport());

// Whether `html` is a page that writeReport wrote.
bool isSnapshotReport(std::string_view html);

}  // namespace host
