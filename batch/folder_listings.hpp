// The folders a run has listed, each listed once: a run over many names in one folder (a shell's
// expansion of N*.GLT, find's -exec {} +) lists and sorts it for the first and looks the others
// up. A folder's listing is the one of its first asking for the rest of the run.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/folder_index.hpp"

namespace batch {

class FolderListings {
 public:
  // The entries of `folder` (a path ending in a separator); nullptr when it cannot be listed.
  const platform::FolderIndex* of(const std::string& folder) {
    auto found = listed_.find(folder);
    if (found == listed_.end()) {
      std::optional<std::vector<platform::FolderEntry>> entries = platform::folder_entries(folder);
      std::optional<platform::FolderIndex> index;
      if (entries) index.emplace(std::move(*entries));
      found = listed_.emplace(folder, std::move(index)).first;
    }
    return found->second ? &*found->second : nullptr;
  }

 private:
  std::unordered_map<std::string, std::optional<platform::FolderIndex>> listed_;
};

}  // namespace batch
