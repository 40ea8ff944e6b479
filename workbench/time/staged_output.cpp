/*
 * Collects a run's files in a staging folder and renames them into the output folder once they are
 * complete. The constructor makes the folders, writing() runs the caller's writer and rewords its
 * failures, and commit() checks for conflicts, removes leftovers and moves the files in, in that
 * order. earlierListing() needs no instance: it reads what a previous run left, from which a
 * caller can name the files commit() may replace.
 */
#include "workbench/time/staged_output.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/host/errors.hpp"
#include "workbench/output/file_descriptor.hpp"
#include "workbench/time/checked_json.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// A simulation.json of a month of reloads every five minutes and 10,000 events is under 16 MiB.
constexpr std::uintmax_t kLargestListing = std::uintmax_t{64} << 20;
// A listing of ours is a list of objects of objects; the rest is not ours.
constexpr std::size_t kDeepestListing = 16;

// The signals that would end the run wait while it moves its files in, so the folder holds one
// run's files, not part of two.
class SignalsHeld {
 public:
  // The mask belongs to the calling thread, so the object must be made and destroyed on the same
  // one.
  SignalsHeld() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &signals, &before_);
  }
  // Puts back the saved mask instead of unblocking the three signals, so one that was blocked
  // beforehand stays blocked. A signal that arrived meanwhile is delivered here.
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// "out/" has an empty file name and becomes "out"; the root has no file name either, but is its
// own parent and stays as it is.
fs::path withoutTrailingSeparator(fs::path path) {
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& out, std::string_view command)
    : out_(withoutTrailingSeparator(out)), command_(command) {
  std::error_code error;
  // The highest folder this run makes, removed again (with those below it) when it fails.
  std::optional<fs::path> made;
  fs::path at = withoutTrailingSeparator(fs::absolute(out_, error).lexically_normal());
  // Climbs to the nearest existing folder. With only /a present, an output of /a/b/c sets `made`
  // to /a/b/c, then to /a/b, and stops at /a. symlink_status does not follow links, so a dangling
  // link counts as existing and is not noted as made here.
  while (!at.empty() && !fs::exists(fs::symlink_status(at, error)) && at != at.parent_path()) {
    made = at;
    at = at.parent_path();
  }
  if (made) {
    fs::create_directories(out_, error);
    if (error) {
      throw RequestError("cannot make the folder " + out_.string() + ": " + error.message());
    }
  }
  try {
    staging_.emplace(out_, ".toval-" + command_, made);
  } catch (const std::exception& failure) {
    // `made` is empty when the output folder already existed, so a user's own folder is not
    // removed.
    if (made) fs::remove_all(*made, error);
    throw RequestError(failure.what());
  }
}

void StagedOutput::writing(const std::function<void()>& write) const {
  try {
    write();
  } catch (const std::exception& failure) {
    std::string message = failure.what();
    const std::string staged = folder().string();
    // A failure about a file in the staging folder is reported as if the file were directly in the
    // output folder. The search resumes after the inserted text, so each occurrence is replaced
    // once.
    for (std::size_t at = message.find(staged); at != std::string::npos;
         at = message.find(staged, at)) {
      message.replace(at, staged.size(), out_.string());
      at += out_.string().size();
    }
    throw RequestError(message);
  }
}

void StagedOutput::commit(const std::vector<std::string>& written, std::string_view listing,
                          const std::vector<std::string>& earlier) {
  const SignalsHeld held;
  // The calls below take names relative to these two descriptors, so they keep acting on the same
  // folders even if a path is renamed meanwhile.
  const FileDescriptor out(::open(out_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const FileDescriptor staged(::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (out.get() < 0 || staged.get() < 0) {
    throw RequestError("cannot open " + out_.string() + ": " + std::strerror(errno));
  }
  const std::set<std::string, std::less<>> again(written.begin(), written.end());
  const std::set<std::string, std::less<>> ours(earlier.begin(), earlier.end());
  // All names are checked before anything is removed or moved, so a conflict on the last one still
  // leaves the folder unchanged. Links are examined themselves, not their targets. A folder is
  // refused even if `earlier` names it, since a file cannot be renamed over a folder.
  for (const std::string& name : written) {
    struct stat status {};
    if (::fstatat(out.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!ours.contains(name) || S_ISDIR(status.st_mode)) {
      throw RequestError((out_ / name).string() + " is already there and is not from an earlier " +
                         command_ + "; not replacing it");
    }
  }
  // Must come before the first move: from here on the output folder is to stay, even if a later
  // step throws.
  staging_->keepParents();
  // With `earlier` a, b and `written` b, c, only a is unlinked here. b is left for the rename to
  // replace in one step, so it is never absent in between.
  for (const std::string& name : earlier) {
    struct stat status {};
    if (again.contains(name) ||
        ::fstatat(out.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    if (::unlinkat(out.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
      throw RequestError("cannot remove " + (out_ / name).string() + ": " + std::strerror(errno));
    }
  }
  const auto moveIn = [&](const std::string& name) {
    if (::renameat(staged.get(), name.c_str(), out.get(), name.c_str()) != 0) {
      throw RequestError("cannot move " + name + " into " + out_.string() + ": " +
                         std::strerror(errno));
    }
  };
  for (const std::string& name : written) {
    if (name != listing) moveIn(name);
  }
  // Until this rename an earlier listing that is being replaced stays in place, so a failed move
  // above does not leave a new listing naming files that never arrived.
  if (again.contains(listing)) moveIn(std::string(listing));
}

std::optional<nlohmann::json> StagedOutput::earlierListing(const fs::path& out,
                                                           std::string_view listing) {
  const fs::path path = out / listing;
  // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a named pipe from waiting for a
  // writer. The checks then use the open descriptor, so they describe the very file that is read.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) > kLargestListing) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t filled = 0;
  // A read may return less than asked or be interrupted, hence the loop. If the file shrank
  // meanwhile, the text is cut to what arrived, so no zero padding reaches the parser.
  while (filled < text.size()) {
    const ssize_t n = ::read(file.get(), text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  text.resize(filled);
  try {
    return checkedJson(text, kDeepestListing);
  } catch (const InputError&) {
    return std::nullopt;
  }
}

}  // namespace host
