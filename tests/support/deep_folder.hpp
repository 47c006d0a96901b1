// A folder whose path is longer than POSIX systems take in one call (PATH_MAX, 4096 bytes), made
// below a temporary folder with the *at calls, a component at a time, and removed with it. Files
// in it are written and read through its descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.hpp"

namespace testing_support {

class DeepFolder {
 public:
  // Below `base`, with a path of exactly `length` bytes: components of up to 200 'd's.
  DeepFolder(const TempFolder& base, std::size_t length);
  ~DeepFolder();
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> read(const std::string& name) const;
  std::vector<std::string> names() const;  // in name order, without . and ..

 private:
  std::string base_, path_;
  int descriptor_ = -1;
};

}  // namespace testing_support
