// Path expansion and the wildcard search of the batch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mask as an absolute path, with the folders . and .. resolved and its last component as
// typed. Empty when the mask is relative and the current folder cannot be found (it has been
// removed, say).
std::optional<std::string> expand_path(const std::string& mask);

// Index of the first character of the last component (just past the last separator).
std::size_t name_start(std::string_view path);

// Names of the entries of the mask's folder that match its last component by wildcard_match, in
// the order in which the batch offers them; every kind of entry counts, . and .. too where the
// folder lists them. Empty when the folder cannot be read.
std::vector<std::string> matching_entries(const std::string& full_mask);

// The DOS wildcard match: '*' any run of characters, '?' one character, letters alike in either
// case. A pattern ending in ".*" also matches a name that has no '.'; one ending in '.' matches
// the names that have no '.' by the rest of it ("shot." finds "shot", not "shot.glt"). When both
// are valid UTF-8 they are compared as Unicode characters, letters by simple case folding;
// otherwise byte by byte, with the ASCII letters alike in either case.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
