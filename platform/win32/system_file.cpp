// File calls on Windows, through the wide API so that every name opens.
#include "platform/system_file.hpp"

#include <windows.h>

#include "platform/win32/utf.hpp"

namespace platform::system {
namespace {

// Undoes wrap() for a real handle: the integer the callers hold is the system's own handle value,
// not an index into a table.
HANDLE native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Failed opens become no_handle here, so callers test for one value and never see
// INVALID_HANDLE_VALUE.
Handle wrap(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? no_handle : reinterpret_cast<Handle>(handle);
}

// A path in UTF-16 on the stack, for the calls that may not allocate.
struct WidePath {
  explicit WidePath(const std::string& path) noexcept
      : valid(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, text, 4096) > 0) {}
  wchar_t text[4096];
  bool valid;
};

// A file index is unique only within its volume, hence the serial number beside it. The high half
// is widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 2
// give 0x100000002.
Identity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace

// Sharing for reading only: while the handle is open nobody can write, rename or delete the file,
// and the open fails if someone already has it open for writing.
Handle open_for_reading(const std::string& name) {
  const HANDLE file =
      CreateFileW(win32::wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // Device names open like files, so only the open handle tells them apart.
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {  // NUL, CON, a pipe
    CloseHandle(file);
    return no_handle;
  }
  return wrap(file);
}

bool exists(const std::string& name) {
  if (GetFileAttributesW(win32::wide(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  // Any other error, such as access denied, means that something may hold the name, so it counts
  // as taken.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// CREATE_NEW tests and creates in one step, so two processes cannot both get the name. With no
// sharing, nobody else can open the file until the handle is closed.
Handle create_new(const std::string& name, bool& exists) {
  const HANDLE file = CreateFileW(win32::wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  exists = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
  return wrap(file);
}

bool is_folder(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(win32::wide(name).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it must be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

Entry entry_of_wide(const wchar_t* name) noexcept {
  const HANDLE file = CreateFileW(
      name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Entry none;
    none.present = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return none;
  }
  BY_HANDLE_FILE_INFORMATION info;
  Entry entry;
  entry.present = true;
  if (GetFileInformationByHandle(file, &info)) {
    entry.identity = identity_of(info);
    entry.size =
        static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    entry.changed =
        static_cast<std::int64_t>(std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                  info.ftLastWriteTime.dwLowDateTime);
    entry.modified = entry.changed;  // Windows' change time is the last write
  }
  CloseHandle(file);
  return entry;
}

}  // namespace

Entry entry_at(const std::string& name) {
  return entry_of_wide(win32::wide(name).c_str());
}

// No handle is held on Windows: the earlier file is compared by its index and size as they are.
Handle hold(const std::string&) {
  return no_handle;
}

Entry entry_of(Handle) {
  return {};
}

Earlier earlier_file(const std::string& name) {
  // Windows files have no permission bits to carry over, and a new file takes its owner and
  // access from the folder; a read-only file is not replaced, as MoveFileEx itself would refuse.
  const DWORD attributes = GetFileAttributesW(win32::wide(name).c_str());
  // A missing name stays replaceable, and so does a link, whatever its read-only bit.
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES &&
                         (attributes & FILE_ATTRIBUTE_READONLY) &&
                         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  Earlier earlier;
  earlier.replaceable = !read_only;
  earlier.entry = entry_at(name);
  return earlier;
}

void take_over(Handle, const Earlier&) {}

Earlier own_attributes(Handle) {
  return {};  // a new file takes its owner and access from the folder
}

bool identity(Handle handle, Identity& out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(native(handle), &info)) return false;
  out = identity_of(info);
  return true;
}

// Follows links, unlike entry_at(): a link and its target give the same identity.
bool identity(const std::string& name, Identity& out) {
  const HANDLE file = CreateFileW(win32::wide(name).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = identity(wrap(file), out);
  CloseHandle(file);
  return known;
}

// Counts UTF-16 units, to compare with longest_name(): "é" is two bytes but one unit.
std::size_t name_length(std::string_view name) {
  if (name.empty()) return 0;
  return static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0));
}

std::size_t longest_name(const std::string&) {
  return 255;  // UTF-16 units, on every file system Windows writes
}

long read(Handle handle, unsigned char* area, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(native(handle), area, static_cast<DWORD>(count), &got, nullptr)) {
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe whose writer is done: its end
  }
  return static_cast<long>(got);
}

long read_at(Handle handle, std::uint64_t position, unsigned char* area, std::size_t count) {
  OVERLAPPED at{};
  // The position travels in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD got = 0;
  if (!ReadFile(native(handle), area, static_cast<DWORD>(count), &got, &at)) {
    // With an OVERLAPPED, a read starting at the end fails with this error instead of succeeding
    // with 0 bytes; both read functions thus return 0 there.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long>(got);
}

bool write_all(Handle handle, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    // A success that wrote nothing also ends the loop, which would otherwise never finish.
    if (!WriteFile(native(handle), data, static_cast<DWORD>(size), &done, nullptr) || done == 0)
      return false;
    data += done;
    size -= done;
  }
  return true;
}

std::int64_t size(Handle handle) {
  LARGE_INTEGER size;
  return GetFileSizeEx(native(handle), &size) ? size.QuadPart : -1;
}

bool close(Handle handle) {
  return CloseHandle(native(handle)) != 0;
}

// Without MOVEFILE_COPY_ALLOWED, a move to another volume fails rather than turning into a copy.
bool replace(const std::string& from, const std::string& to) {
  return MoveFileExW(win32::wide(from).c_str(), win32::wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows has no call that swaps two files in one step: the earlier file is moved aside instead.
Move exchange(const Place&, const Place&) noexcept {
  return Move::unsupported;
}

Move rename_new(const std::string& from, const std::string& to) {
  return rename_new_at(place_of(from), place_of(to));
}

bool remove(const std::string& name) {
  const std::wstring wide = win32::wide(name);
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The system takes every path whole (the wide calls with their own limit): no folder is opened.
Place place_of(const std::string& path) {
  return {no_handle, path};
}

void release_place(Handle) noexcept {}

Entry entry_at(const Place& place) noexcept {
  const WidePath path(place.name);
  if (!path.valid) {
    Entry unknown;
    unknown.present = true;  // something there that cannot be seen
    return unknown;
  }
  return entry_of_wide(path.text);
}

bool remove_at(const Place& place) noexcept {
  const WidePath path(place.name);
  if (!path.valid) return false;
  if (DeleteFileW(path.text)) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool replace_at(const Place& from, const Place& to) noexcept {
  const WidePath old_path(from.name), new_path(to.name);
  return old_path.valid && new_path.valid &&
         MoveFileExW(old_path.text, new_path.text, MOVEFILE_REPLACE_EXISTING) != 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails, in one step, when the name is taken.
Move rename_new_at(const Place& from, const Place& to) noexcept {
  const WidePath old_path(from.name), new_path(to.name);
  if (!old_path.valid || !new_path.valid) return Move::failed;
  if (MoveFileExW(old_path.text, new_path.text, 0)) return Move::done;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Move::taken;
  return error == ERROR_FILE_NOT_FOUND ? Move::missing : Move::failed;
}

// The handle is closed first, because a file from create_new() shares nothing and could not be
// deleted while open. The path is converted into a fixed array, as building a std::wstring could
// throw inside a noexcept function.
void close_and_remove(Handle handle, Handle, const char* path) noexcept {
  if (handle != no_handle) CloseHandle(native(handle));
  wchar_t wide_path[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide_path, 4096) > 0) DeleteFileW(wide_path);
}

}  // namespace platform::system
