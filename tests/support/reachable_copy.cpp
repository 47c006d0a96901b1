#include "tests/support/reachable_copy.hpp"

#include <filesystem>
#include <map>

#include "tests/support/temp_folder.hpp"

namespace testing_support {

std::string reachable_copy(const std::string& program) {
  static TempFolder folder;  // under the system's temporary folder, open to all
  static std::map<std::string, std::string> copies;
  const auto [known, added] = copies.try_emplace(program);
  if (added) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder.path(), perms::owner_all | perms::group_read |
                                                    perms::group_exec | perms::others_read |
                                                    perms::others_exec);
    // One name per program path: the sanitized and the plain build may both be copied.
    known->second = folder / (std::to_string(copies.size()) + "-" +
                              std::filesystem::path(program).filename().string());
    std::filesystem::copy_file(program, known->second);
  }
  return known->second;
}

}  // namespace testing_support
