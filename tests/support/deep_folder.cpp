/*
 * Builds a chain of nested folders and keeps one descriptor open on the innermost. The kernel
 * refuses the full path as too long, so files are reached by their short names relative to that
 * descriptor. The constructor goes down one level at a time, and the destructor leaves the removal
 * to rm.
 */
#include "tests/support/deep_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

DeepFolder::DeepFolder(const TempFolder& base, std::size_t length)
    : base_(base.path()), path_(base.path()) {
  descriptor_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (descriptor_ >= 0 && path_.size() < length) {
    // The 1 is for the slash. From a base of 20 bytes to a length of 300, the parts are 200 and 78
    // letters: 20 + 201 = 221, then 221 + 79 = 300.
    const std::string part(std::min<std::size_t>(200, length - path_.size() - 1), 'd');
    const int next = ::mkdirat(descriptor_, part.c_str(), 0755) == 0
                         ? ::openat(descriptor_, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    ::close(descriptor_);
    // The parent is closed only after the child is open, so one descriptor is held between steps.
    // A failure stores -1, which ends the loop and leads to the throw.
    descriptor_ = next;
    path_ += "/" + part;
  }
  if (descriptor_ < 0) throw std::runtime_error("cannot make a deep folder");
}

// The star stands outside the quotes for the shell to expand. Any entry of the base folder whose
// name begins with "dd" goes too, so tests should not use such names there.
DeepFolder::~DeepFolder() {
  ::close(descriptor_);
  // rm walks a tree of any depth; the temporary folder then goes as usual.
  const int ignored = std::system(("rm -rf '" + base_ + "/dd'*").c_str());
  (void)ignored;
}

void DeepFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const int fd =
      ::openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // One call must take all the bytes; a short write counts as failure. The file is closed before
  // the throw.
  const bool written =
      fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + name);
}

std::vector<std::uint8_t> DeepFolder::read(const std::string& name) const {
  const int fd = ::openat(descriptor_, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + name);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> DeepFolder::names() const {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so it gets a duplicate. The duplicate shares its
  // read position with the original, so without the rewind a second call would start where the
  // first ended.
  DIR* listing = ::fdopendir(::dup(descriptor_));
  if (listing == nullptr) return names;
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
