/*
 * Decides whether a folder may take a report, then makes it ready by creating the images folder
 * and deleting the images of an earlier run. The checks on the folder, its contents and its
 * subfolders come before the first change, so a refusal leaves the disk as it was. An earlier
 * report is known by a mark in its index.html or, without that page, by holding nothing but the
 * kind's own folders. What may be deleted is decided by the endings in ReportKind.
 */
#include "workbench/gate/report_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/errors.hpp"
#include "workbench/gate/reference_file.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

bool isOurImage(std::string_view name, const ReportKind& kind) {
  for (const std::string_view ending : kind.imageEndings) {
    // The name must be longer than the ending: "clock.diff.png" is ours, a file called just
    // ".diff.png" is not.
    if (name.size() > ending.size() && name.ends_with(ending)) return true;
  }
  return false;
}

// A folder of ours to write into: missing (made now), or a folder that is not a link.
void requireOwnFolder(const fs::path& folder) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link is refused even when its target is a proper
  // folder or is missing.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_symlink(status)) {
    throw RequestError("the report folder " + folder.string() +
                       " is a symbolic link; a report is written only into a folder of its own");
  }
  if (fs::exists(status) && !fs::is_directory(status)) {
    throw RequestError("the report folder " + folder.string() + " is not a folder");
  }
}

// The names in `folder` (which must exist), or an error naming it.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    names.push_back(item->path().filename().string());
  }
  // Also reached when the listing breaks off half way: a partial list could hide a file that is
  // not ours.
  if (error) {
    throw RequestError("cannot read the report folder " + folder.string() + ": " + error.message());
  }
  return names;
}

// A folder is an earlier report when it is empty, holds a report page, or holds only the
// kind's folders.
void requireReportOrEmpty(const fs::path& folder, const ReportKind& kind) {
  const std::vector<std::string> names = namesIn(folder);
  bool hasPage = false;
  for (const std::string& name : names) hasPage = hasPage || name == "index.html";
  if (hasPage) {
    const auto page = readReferenceFile(folder / "index.html");
    const auto* html = std::get_if<std::string>(&page);
    // A page that cannot be read, or is over the reader's default limit, counts as someone else's.
    // With the mark found, other files in the folder are no obstacle.
    if (html == nullptr || html->find(kind.pageMark) == std::string::npos) {
      throw RequestError((folder / "index.html").string() + " is not a " + std::string(kind.name) +
                         "; the folder is left alone (name another report folder)");
    }
    return;
  }
  // An empty folder passes, as does one with only "images", which a run stopped before writing its
  // page leaves. "images" beside "notes.txt" is refused.
  for (const std::string& name : names) {
    if (std::find(kind.folders.begin(), kind.folders.end(), name) == kind.folders.end()) {
      throw RequestError("the report folder " + folder.string() + " holds " + name +
                         ", which is not a report's; the folder is left alone (name a new or "
                         "empty report folder)");
    }
  }
}

// Removes the images an earlier report wrote, through a handle of the folder opened without
// following links, so that a folder swapped for a link meanwhile is not entered.
void clearImages(const fs::path& images, const ReportKind& kind) {
  const int fd = ::open(images.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    throw RequestError("cannot open the report's images folder " + images.string() + ": " +
                       std::strerror(errno));
  }
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    throw RequestError("cannot read the report's images folder " + images.string() + ": " +
                       std::strerror(error));
  }
  // The names are gathered before any is removed, so that the folder does not change while it is
  // being listed.
  std::vector<std::string> ours;
  while (const dirent* entry = ::readdir(listing)) {
    if (isOurImage(entry->d_name, kind)) ours.emplace_back(entry->d_name);
  }
  for (const std::string& name : ours) {
    struct stat status {};
    // The entry itself is examined, not what it points to: a link or a folder with a matching name
    // stays.
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::closedir(listing);  // closes fd too
}

}  // namespace

const ReportKind& snapshotReport() {
  static const ReportKind kind{"snapshot report",
                               "<title>Snapshot report</title>",
                               {".reference.png", ".actual.png", ".diff.png"},
                               {"images"}};
  return kind;
}

bool isSnapshotReport(std::string_view html) {
  return html.find(snapshotReport().pageMark) != std::string::npos;
}

void prepareReportFolder(const fs::path& folder, const ReportKind& kind) {
  requireOwnFolder(folder);
  const fs::path images = folder / "images";
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error))) {
    requireReportOrEmpty(folder, kind);
    // Checked here because create_directories accepts a link to a folder as an existing folder,
    // and the images would then be written through it.
    for (const std::string_view made : kind.folders) requireOwnFolder(folder / made);
  }
  // Makes the report folder too when it is missing; folders already there are no error.
  fs::create_directories(images, error);
  if (error) {
    throw RequestError("cannot make the report folder " + images.string() + ": " + error.message());
  }
  clearImages(images, kind);
}

}  // namespace host
