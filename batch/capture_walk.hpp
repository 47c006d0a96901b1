// The entries one argument finds: those of its folder that match its wildcard and, when the walk
// is recursive, those of every subfolder at any depth.
#pragma once

#include <functional>
#include <string>

#include "batch/folder_listings.hpp"

namespace batch {

struct FoundEntry {
  std::string name;   // the full name: the folder's path and the entry's own name
  std::string below;  // the folders between the argument's folder and the entry, each ended by
                      // a separator ("sub/deeper/"); empty in the argument's folder itself
};

struct WalkResult {
  std::size_t found = 0;
  bool unreadable_folder = false;    // a folder could not be listed ("Could'nt open <folder>")
  bool argument_unreadable = false;  // that folder was the argument's own
};

// Calls `found` for each matching entry that is no folder, depth first: a folder's own matches
// in name order, then each subfolder in name order with its whole subtree before the next. A
// folder reached through a link is not entered (no loops, no walking out of the tree); the
// argument's own folder is entered even when it is one. Each folder is listed once in a run,
// through `listings`.
WalkResult walk_matches(const std::string& full_mask, bool recursive, FolderListings& listings,
                        const std::function<void(const FoundEntry&)>& found);

}  // namespace batch
