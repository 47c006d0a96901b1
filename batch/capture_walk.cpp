#include "batch/capture_walk.hpp"

#include <optional>
#include <vector>

#include "platform/console.hpp"
#include "platform/directory.hpp"
#include "platform/shown_name.hpp"
#include "platform/system_file.hpp"

namespace batch {
namespace {

class Walk {
 public:
  Walk(std::string_view pattern, bool recursive, FolderListings& listings,
       const std::function<void(const FoundEntry&)>& found)
      : pattern_(pattern), recursive_(recursive), listings_(listings), found_(found) {}

  // `folder` ends in a separator; `below` is its path under the argument's folder.
  void visit(const std::string& folder, const std::string& below) {
    const platform::FolderIndex* listing = listings_.of(folder);
    if (listing == nullptr) {
      if (below.empty()) unlistable_argument_folder(folder);
      if (!below.empty()) report_unreadable(folder);
      return;
    }
    for (const std::string& name : listing->matching(pattern_)) {
      ++result_.found;
      found_({folder + name, below});
    }
    if (!recursive_) return;
    for (const platform::FolderEntry& entry : listing->entries()) {
      if (!entry.folder || entry.link || entry.name == "." || entry.name == "..") continue;
      const std::string sub = entry.name + platform::separator;
      visit(folder + sub, below + sub);
    }
  }

  WalkResult result() const { return result_; }

 private:
  // A folder that may be entered but not listed (a drop box, mode 0733) still leads to a name
  // given in full; a wildcard there finds nothing to match, which is said as for a subfolder. A
  // folder that is not there at all is left to "No file matches".
  void unlistable_argument_folder(const std::string& folder) {
    if (!platform::system::is_folder(folder)) return;
    if (pattern_.find_first_of("*?") != std::string_view::npos) {
      result_.argument_unreadable = true;
      report_unreadable(folder);
      return;
    }
    // A final '.' stands for "no extension": "shot." names the file "shot".
    std::string name(pattern_);
    if (!name.empty() && name.back() == '.') name.pop_back();
    const std::string path = folder + name;
    if (name.empty() || !platform::system::exists(path) || platform::system::is_folder(path))
      return;
    ++result_.found;
    found_({path, ""});
  }

  void report_unreadable(const std::string& folder) {
    result_.unreadable_folder = true;
    platform::console_error_line("Could'nt open " +
                                 platform::shown_name(folder.substr(0, folder.size() - 1)));
  }

  std::string_view pattern_;
  bool recursive_;
  FolderListings& listings_;
  const std::function<void(const FoundEntry&)>& found_;
  WalkResult result_;
};

}  // namespace

WalkResult walk_matches(const std::string& full_mask, bool recursive, FolderListings& listings,
                        const std::function<void(const FoundEntry&)>& found) {
  const std::size_t cut = platform::name_start(full_mask);
  Walk walk(std::string_view(full_mask).substr(cut), recursive, listings, found);
  walk.visit(full_mask.substr(0, cut), "");
  return walk.result();
}

}  // namespace batch
