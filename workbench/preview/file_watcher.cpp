#include "workbench/preview/file_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/foundation/ascii.hpp"

namespace host {
namespace {

// Changes this close together are one: a rename into place comes as several events, and a script
// writing three keys makes three renames.
constexpr int kSettleMilliseconds = 40;
// A bound on the folders followed, whatever a hostile tree holds.
constexpr int kMostWatches = 512;

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// A writer's temporary is not the file until it is renamed into place, which comes as an event
// of its own: telling on the temporary redrew from the old file while a slow write was still
// flushing, and the page showed that picture beside the new file's table. Our atomic files name
// them ".name.XXXXXX"; the store's writer, as mkstemp does, "<suite>.plist.XXXXXX".
bool isTemporary(std::string_view name) {
  if (name.starts_with('.')) return true;
  constexpr std::string_view kStore = ".plist.";
  constexpr std::size_t kSuffix = 6;
  if (name.size() <= kStore.size() + kSuffix) return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  return name.substr(name.size() - kSuffix - kStore.size(), kStore.size()) == kStore &&
         std::all_of(suffix.begin(), suffix.end(), foundation::ascii::isAlphanumeric);
}

}  // namespace

FileWatcher::FileWatcher(std::vector<Tree> trees, std::function<void()> changed)
    : trees_(std::move(trees)), changed_(std::move(changed)) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) throw std::system_error(errno, std::generic_category(), "inotify");
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    const int error = errno;
    ::close(inotify_);
    throw std::system_error(error, std::generic_category(), "eventfd");
  }
  follow();
  thread_ = std::thread([this] { run(); });
}

FileWatcher::~FileWatcher() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  ::close(inotify_);
}

// Adds a watch for every folder of the trees that exists now; a folder already watched keeps its
// watch. A folder that does not exist yet is followed through its nearest existing parent.
void FileWatcher::follow() {
  int watches = 0;
  const auto watch = [&](const std::filesystem::path& folder) {
    if (watches >= kMostWatches) return false;
    if (::inotify_add_watch(inotify_, folder.c_str(), kEvents | IN_ONLYDIR) < 0) return false;
    ++watches;
    return true;
  };
  for (const auto& [root, depth] : trees_) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
      for (std::filesystem::path parent = root.parent_path(); !parent.empty();
           parent = parent.parent_path()) {
        if (std::filesystem::is_directory(parent, error)) {
          watch(parent);
          break;
        }
        if (parent == parent.root_path()) break;
      }
      continue;
    }
    // A copy: clang 14 cannot capture a structured binding.
    const auto deepest = depth;
    const auto walk = [&](const auto& self, const std::filesystem::path& folder, int level) {
      if (!watch(folder) || level == deepest) return;
      std::error_code listing;
      for (const auto& item : std::filesystem::directory_iterator(folder, listing)) {
        if (item.is_directory(listing) && !item.is_symlink(listing)) {
          self(self, item.path(), level + 1);
        }
      }
    };
    walk(walk, root, 0);
  }
}

void FileWatcher::run() {
  std::array<pollfd, 2> polled{{{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}}};
  alignas(inotify_event) std::array<char, 16 * 1024> events{};
  bool pending = false;
  while (true) {
    const int ready = ::poll(polled.data(), polled.size(), pending ? kSettleMilliseconds : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (polled[1].revents != 0) return;
    if (ready == 0) {
      // Settled: follow folders that appeared, then tell.
      pending = false;
      follow();
      changed_();
      continue;
    }
    ssize_t n = 0;
    while ((n = ::read(inotify_, events.data(), events.size())) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len > 0 && isTemporary(event->name)) continue;
        pending = true;
      }
    }
  }
}

}  // namespace host
