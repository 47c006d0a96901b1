// Path expansion and wildcard search on POSIX systems: '/' separates, letters keep their case.
#include "platform/directory.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform {
namespace {

// Empty when the system cannot name the current folder: it has been removed, or a folder on the
// way to it cannot be read.
std::optional<std::string> current_folder() {
  std::string folder(256, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

std::size_t name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::optional<std::string> expand_path(const std::string& mask) {
  std::string whole = mask;
  if (mask.empty() || mask[0] != '/') {
    const std::optional<std::string> here = current_folder();
    if (!here) return std::nullopt;
    whole = *here + "/" + mask;
  }
  std::vector<std::string_view> kept;
  const std::string_view rest(whole);
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find('/', at);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(at, end - at);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    at = end + 1;
  }
  std::string path;
  for (const std::string_view part : kept) (path += '/') += part;
  return path.empty() ? std::string("/") : path;
}

std::vector<std::string> matching_entries(const std::string& full_mask) {
  const std::size_t cut = name_start(full_mask);
  const std::string folder = cut == 0 ? "." : full_mask.substr(0, cut);
  const std::string pattern = full_mask.substr(cut);
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (wildcard_match(pattern, entry->d_name)) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
