#include "platform/posix/path_at.hpp"

#include <limits.h>
#include <unistd.h>

namespace platform::system {
namespace {

// The folder `folders` (ending in '/') opened from `start` in stretches shorter than the limit,
// each ending at a '/'; -1 when a stretch cannot be opened or a component alone is too long.
int open_folders(int start, const std::string& folders) {
  int at = start;
  for (std::size_t from = 0; from < folders.size();) {
    std::size_t end = folders.rfind('/', from + PATH_MAX - 2);
    if (end == std::string::npos || end < from) end = folders.size() - 1;  // a component too long
    const std::string stretch = folders.substr(from, end + 1 - from);
    const int next = ::openat(at, stretch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at != start && at >= 0) ::close(at);
    if (next < 0) return -1;
    at = next;
    from = end + 1;
  }
  return at;
}

}  // namespace

PathAt::PathAt(const std::string& path) : name_(path) {
  if (path.size() < PATH_MAX) return;
  const std::size_t cut = path.rfind('/') + 1;  // a path this long holds a '/'
  name_ = cut == path.size() ? "." : path.substr(cut);
  if (path[0] == '/') {
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    folder_ = root < 0 ? -1 : open_folders(root, path.substr(1, cut - 1));
    if (root >= 0 && folder_ != root) ::close(root);
  } else {
    folder_ = open_folders(AT_FDCWD, path.substr(0, cut));
  }
}

PathAt::~PathAt() {
  if (folder_ >= 0) ::close(folder_);
}

int PathAt::release_folder() {
  const int folder = folder_;
  folder_ = AT_FDCWD;
  return folder;
}

}  // namespace platform::system
