// A folder's entries with an index by name in either case, so that a name without wildcard
// characters is found without a pass over them all: a run over 10 000 names in one folder then
// costs a lookup per name, not a pass over 10 000 entries.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory.hpp"

namespace platform {

// Whether the pattern holds '*' or '?'.
bool has_wildcard(std::string_view pattern);

class FolderIndex {
 public:
  explicit FolderIndex(std::vector<FolderEntry> entries) : entries_(std::move(entries)) {}

  const std::vector<FolderEntry>& entries() const { return entries_; }

  // matching_names(entries(), pattern), in the same order; a pattern without wildcard
  // characters is looked up in the index, which is made at the first such lookup.
  std::vector<std::string> matching(std::string_view pattern) const;

 private:
  void make_index() const;

  std::vector<FolderEntry> entries_;
  // By the keys that wildcard_match compares names by: a name's bytes with the ASCII letters in
  // one case and, for valid UTF-8, its characters folded; each key to the entries that give it.
  mutable std::unordered_multimap<std::string, std::size_t> by_key_;
  mutable bool indexed_ = false;
};

}  // namespace platform
