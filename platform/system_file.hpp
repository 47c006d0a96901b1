// The operating system's file calls behind the streams; one implementation per system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::system {

using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

Handle open_for_reading(const std::string& name);
// Creates `name` as a new, empty file; no_handle when it exists already (then `exists` is set)
// or cannot be made.
Handle create_new(const std::string& name, bool& exists);
// True when `name` is a folder.
bool is_folder(const std::string& name);
// A number that differs between processes and between calls, for unique file names.
unsigned long unique_number();
// Bytes read, 0 at the end of the file, -1 on error.
long read(Handle handle, unsigned char* area, std::size_t count);
bool write_all(Handle handle, const unsigned char* data, std::size_t size);
bool seek(Handle handle, std::uint64_t position);
std::int64_t size(Handle handle);  // -1 on error
bool flush_to_disk(Handle handle);
bool close(Handle handle);
bool replace(const std::string& from, const std::string& to);
void remove(const std::string& name);
// Closes the handle and removes the file at `path`: async-signal-safe, allocates nothing.
void close_and_remove(Handle handle, const char* path) noexcept;
// True when both names lead to one existing file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform::system
