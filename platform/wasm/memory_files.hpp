// The page's files: held in memory, one flat folder, reached by the streams through
// system_file.hpp. The page puts a capture in, a conversion writes its picture beside it, and the
// page takes the picture's bytes out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::memory_files {

// A file of `size` zero bytes under `name`, replacing any file of that name; its bytes, for the
// caller to fill.
unsigned char* make(const std::string& name, std::size_t size);

// The bytes of the file of that name; nullptr when there is none.
const std::vector<unsigned char>* find(const std::string& name);

// Removes every file but the one of that name; clear() removes them all.
void keep_only(const std::string& name);
void clear();

// The names of all files, in byte order.
std::vector<std::string> names();

}  // namespace platform::memory_files
