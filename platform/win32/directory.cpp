// Path expansion and wildcard search on Windows, through the wide calls. The folder is listed
// whole and matched by the same wildcard rule as on every other system: the system's own matching
// also looks at 8.3 short names and, like GetFullPathNameW, drops a final '.', so that "*." would
// find every name.
#include "platform/directory.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/system_file.hpp"
#include "platform/win32/utf.hpp"

namespace platform {
namespace {

// The system's full path of `path`; empty when it cannot make one (no current folder).
std::optional<std::wstring> full_path(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return std::nullopt;
    if (size < full.size()) {
      full.resize(size);
      return full;
    }
    full.resize(size);
  }
}

}  // namespace

std::size_t name_start(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::optional<std::string> expand_path(const std::string& mask) {
  const std::string name = mask.substr(name_start(mask));
  if (name.empty() || name == "." || name == "..") {
    const std::optional<std::wstring> full = full_path(win32::wide(mask));
    if (!full) return std::nullopt;
    return win32::narrow(*full);
  }
  // The folder alone, so that the name keeps every character as typed.
  const std::optional<std::wstring> folder =
      full_path(win32::wide(mask.substr(0, mask.size() - name.size()) + "."));
  if (!folder) return std::nullopt;
  std::string path = win32::narrow(*folder);
  if (path.back() != '\\') path += '\\';
  return path + name;
}

const char separator = '\\';

std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(win32::wide(folder + "*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    // A reparse point on a folder is a link or a junction, whose folder lies elsewhere.
    const bool folder_entry = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    entries.push_back({win32::narrow(entry.cFileName), folder_entry, folder_entry && link});
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // The same order on every file system.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool make_folder(const std::string& path) {
  return CreateDirectoryW(win32::wide(path).c_str(), nullptr) || system::is_folder(path);
}

}  // namespace platform
