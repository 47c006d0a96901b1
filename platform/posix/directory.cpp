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
  // The folders as the system resolves them: ".." stays, for after a link it leads to the parent
  // of the link's target, which only the file system knows; "." and doubled '/' go, as they
  // change nothing on the way. The last component stays as typed.
  const std::size_t cut = name_start(whole);
  std::string path;
  const std::string_view folders = std::string_view(whole).substr(0, cut);
  for (std::size_t at = 0; at < folders.size();) {
    const std::size_t end = folders.find('/', at);
    const std::string_view part = folders.substr(at, end - at);
    if (!part.empty() && part != ".") (path += '/') += part;
    at = end + 1;
  }
  return path + "/" + whole.substr(cut);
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
