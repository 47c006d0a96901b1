// A path as the system's *at calls take it, however long. A path shorter than the system's limit
// for one call (PATH_MAX) is taken whole, from the current folder. A longer one, which the system
// would refuse though every folder on the way can be reached, is taken from its folder, opened a
// stretch of whole components at a time, and its last component.
#pragma once

#include <fcntl.h>

#include <string>

namespace platform::system {

class PathAt {
 public:
  explicit PathAt(const std::string& path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // AT_FDCWD, or the folder's descriptor (opened with O_PATH); -1 when the folder cannot be
  // reached, which every call then reports as failing.
  int folder() const { return folder_; }
  const char* name() const { return name_.c_str(); }
  // The folder's descriptor, which the caller now owns; the path is then of no more use.
  int release_folder();

 private:
  int folder_ = AT_FDCWD;
  std::string name_;  // the whole path, or the last component of a long one
};

}  // namespace platform::system
