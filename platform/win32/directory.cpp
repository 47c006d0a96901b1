// Path expansion and wildcard search on Windows, through the wide calls. The folder is listed
// whole and matched by the same wildcard rule as on every other system: the system's own matching
// also looks at 8.3 short names and, like GetFullPathNameW, drops a final '.', so that "*." would
// find every name.
#include "platform/directory.hpp"

#include <windows.h>

#include <algorithm>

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

std::vector<std::string> matching_entries(const std::string& full_mask) {
  const std::size_t cut = name_start(full_mask);
  const std::string pattern = full_mask.substr(cut);
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      FindFirstFileExW(win32::wide(full_mask.substr(0, cut) + "*").c_str(), FindExInfoBasic, &entry,
                       FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = win32::narrow(entry.cFileName);
    if (wildcard_match(pattern, name)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());  // the same order on every file system
  return names;
}

}  // namespace platform
