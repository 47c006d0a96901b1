// Path expansion and the wildcard search of the batch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mask as an absolute path that the system resolves to the very file the mask names, its last
// component as typed. A relative mask is joined to the current folder; "." and doubled separators
// go. ".." is left to the system: on POSIX systems it stays in the path, since after a link it
// leads to the parent of the link's target; Windows resolves it on the text (GetFullPathNameW), as
// its own file calls do. Empty when the mask is relative and the current folder cannot be found
// (it has been removed, say).
std::optional<std::string> expand_path(const std::string& mask);

// Index of the first character of the last component (just past the last separator).
std::size_t name_start(std::string_view path);

// The separator that name_start() cuts at and that the batch puts between a folder and a name.
extern const char separator;

// An entry of a folder, and whether it is a folder itself: through a link (followed), or not.
struct FolderEntry {
  std::string name;
  bool folder = false;
  bool link = false;  // set for a folder reached through a link
};

// Every entry of `folder` (a path ending in a separator, or empty for the current folder), in
// name order; . and .. too where the folder lists them. Nothing when it cannot be read.
std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder);

// Names of the entries that match `pattern` by wildcard_match and are no folders, in the order
// in which the batch offers them.
std::vector<std::string> matching_names(const std::vector<FolderEntry>& entries,
                                        std::string_view pattern);

// matching_names() over the entries of the mask's folder, by its last component. Empty when the
// folder cannot be read.
std::vector<std::string> matching_entries(const std::string& full_mask);

// Makes the folder `path` (its parent must exist), with the permissions the system gives a new
// folder (0777 less the umask). True when it is there as a folder afterwards.
bool make_folder(const std::string& path);

// The DOS wildcard match: '*' any run of characters, '?' one character, letters alike in either
// case. A pattern ending in ".*" also matches a name that has no '.'; one ending in '.' matches
// the names that have no '.' by the rest of it ("shot." finds "shot", not "shot.glt"). When both
// are valid UTF-8 they are compared as Unicode characters, letters by simple case folding;
// otherwise byte by byte, with the ASCII letters alike in either case.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
