// The operating system's file calls behind the streams; one implementation per system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::system {

using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

Handle open_for_reading(const std::string& name);
// Creates a new, empty file in the folder of `target`, under a fresh name that is returned in
// `temporary`. Fails when the target's name is taken by a folder.
Handle create_beside(const std::string& target, std::string& temporary);
// Bytes read, 0 at the end of the file, -1 on error.
long read(Handle handle, unsigned char* area, std::size_t count);
bool write_all(Handle handle, const unsigned char* data, std::size_t size);
bool seek(Handle handle, std::uint64_t position);
std::int64_t size(Handle handle);  // -1 on error
bool close(Handle handle);
bool replace(const std::string& from, const std::string& to);
void remove(const std::string& name);
// True when both names lead to one existing file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform::system
