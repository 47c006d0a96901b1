// File calls on Windows, through the wide API so that every name opens.
#include "platform/system_file.hpp"

#include <windows.h>

#include "platform/win32/utf.hpp"

namespace platform::system {
namespace {

HANDLE native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

Handle wrap(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? no_handle : reinterpret_cast<Handle>(handle);
}

}  // namespace

Handle open_for_reading(const std::string& name) {
  return wrap(CreateFileW(win32::wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                          nullptr));
}

Handle create_new(const std::string& name, bool& exists) {
  const HANDLE file = CreateFileW(win32::wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  exists = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
  return wrap(file);
}

bool is_folder(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(win32::wide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

unsigned long unique_number() {
  return GetCurrentProcessId() * 2654435761UL ^ GetTickCount();
}

long read(Handle handle, unsigned char* area, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(native(handle), area, static_cast<DWORD>(count), &got, nullptr)) return -1;
  return static_cast<long>(got);
}

bool write_all(Handle handle, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    if (!WriteFile(native(handle), data, static_cast<DWORD>(size), &done, nullptr) || done == 0)
      return false;
    data += done;
    size -= done;
  }
  return true;
}

bool seek(Handle handle, std::uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(native(handle), to, nullptr, FILE_BEGIN) != 0;
}

std::int64_t size(Handle handle) {
  LARGE_INTEGER size;
  return GetFileSizeEx(native(handle), &size) ? size.QuadPart : -1;
}

bool flush_to_disk(Handle handle) {
  return FlushFileBuffers(native(handle)) != 0;
}

bool close(Handle handle) {
  return CloseHandle(native(handle)) != 0;
}

bool replace(const std::string& from, const std::string& to) {
  return MoveFileExW(win32::wide(from).c_str(), win32::wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove(const std::string& name) {
  DeleteFileW(win32::wide(name).c_str());
}

void close_and_remove(Handle handle, const char* path) noexcept {
  CloseHandle(native(handle));
  wchar_t wide_path[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide_path, 4096) > 0) DeleteFileW(wide_path);
}

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* names[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const HANDLE file = CreateFileW(win32::wide(*names[i]).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info[i]) != 0;
    CloseHandle(file);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace platform::system
