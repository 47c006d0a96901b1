// Path expansion and wildcard search on POSIX systems: '/' separates, letters keep their case.
#include "platform/directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/system_file.hpp"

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

const char separator = '/';

std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!listing) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(listing.get())) {
    entries.push_back({entry->d_name, false, false});
    FolderEntry& added = entries.back();
    // The kind from the listing where the file system gives it; a link, or an entry of unknown
    // kind, is looked at.
    if (entry->d_type == DT_DIR) {
      added.folder = true;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      const int at = ::dirfd(listing.get());
      if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const bool link = S_ISLNK(info.st_mode);
      if (link && ::fstatat(at, entry->d_name, &info, 0) != 0) continue;
      added.folder = S_ISDIR(info.st_mode);
      added.link = added.folder && link;
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool make_folder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && system::is_folder(path));
}

}  // namespace platform
