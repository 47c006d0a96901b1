// Path expansion and the wildcard search of the batch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mask as an absolute path, with the folders . and .. resolved.
std::string expand_path(const std::string& mask);

// Index of the first character of the last component (just past the last separator).
std::size_t name_start(std::string_view path);

// Names of the entries of the mask's folder that match its last component, in the order in
// which the batch offers them; every kind of entry counts. Empty when the folder cannot be read.
std::vector<std::string> matching_entries(const std::string& full_mask);

// The DOS wildcard match: '*' any run of characters, '?' one character, letters alike in either
// case; a pattern ending in ".*" also matches a name that has no '.'.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
