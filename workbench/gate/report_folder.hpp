#pragma once

// The folder a gate run writes its report into. It is the run's own or it is left alone: a run
// writes only into a folder that is new, empty or an earlier report, and never through a link, so
// that `--report` pointed at a project folder, or an images/ folder linked to someone's pictures,
// loses nothing.

#include <filesystem>
#include <string_view>

namespace host {

// Makes `folder` and `folder/images` if they are missing and removes the images an earlier run
// left there (the `.reference.png`, `.actual.png` and `.diff.png` files, nothing else). Throws
// RequestError, having touched nothing, when either is a link or not a folder, or when `folder`
// holds something other than a report.
void prepareReportFolder(const std::filesystem::path& folder);

// Whether `html` is a page that writeReport wrote.
bool isSnapshotReport(std::string_view html);

}  // namespace host
