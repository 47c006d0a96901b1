// Path expansion and wildcard search on Windows: the system's own, through the wide calls.
#include "platform/directory.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/win32/utf.hpp"

namespace platform {

std::size_t name_start(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string expand_path(const std::string& mask) {
  const std::wstring relative = win32::wide(mask);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return mask;
    if (size < full.size()) {
      full.resize(size);
      return win32::narrow(full);
    }
    full.resize(size);
  }
}

std::vector<std::string> matching_entries(const std::string& full_mask) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(win32::wide(full_mask).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(win32::narrow(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());  // the same order on every file system
  return names;
}

}  // namespace platform
