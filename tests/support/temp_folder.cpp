/*
 * Gives a test a folder of its own under the system's temporary folder and deletes it, contents
 * included, on destruction. Paths are kept as UTF-8 and converted at each filesystem call;
 * failures to create, write or open throw, while clean-up stays silent.
 */
#include "tests/support/temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

namespace {

// Names are UTF-8 strings in the tests, as in the programs.
std::filesystem::path native(const std::string& name) {
  // A char8_t string is read as UTF-8 on every system; a plain one would follow the code page on
  // Windows.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; path_.empty(); ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("glt-test-" + std::to_string(random()));
    // False means the name is taken, so the loop draws another number.
    if (std::filesystem::create_directory(candidate)) path_ = utf8(candidate);
    if (attempt > 100) throw std::runtime_error("no temporary folder");
  }
}

std::string TempFolder::join(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  return folder + "\\" + name;
#else
  return folder + "/" + name;
#endif
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken rights away, and without them the folder could not be emptied.
  std::filesystem::permissions(native(path_), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(native(path_), ignored);
}

void TempFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream file(native(*this / name), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors still hidden in the buffer; a file that never opened fails here
  // too.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::vector<std::uint8_t> TempFolder::read(const std::string& name) const {
  return read_file(*this / name);
}

std::vector<std::uint8_t> TempFolder::read_file(const std::string& path) {
  std::ifstream file(native(path), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> TempFolder::names() const {
  std::set<std::string> names;
  // Lists one level only, subfolders by name; the set makes the result independent of directory
  // order.
  for (const auto& entry : std::filesystem::directory_iterator(native(path_))) {
    names.insert(utf8(entry.path().filename()));
  }
  return names;
}

}  // namespace testing_support
