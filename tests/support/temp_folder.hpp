// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The folder's entry `name`, written as the programs write full names on this system.
  std::string operator/(const std::string& name) const { return join(path_, name); }
  static std::string join(const std::string& folder, const std::string& name);
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> read(const std::string& name) const;
  std::set<std::string> names() const;  // every entry of the folder itself
  static std::vector<std::uint8_t> read_file(const std::string& path);

 private:
  std::string path_;
};

}  // namespace testing_support
