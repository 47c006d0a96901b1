#include "batch/capture_walk.hpp"

#include <optional>
#include <vector>

#include "platform/console.hpp"
#include "platform/directory.hpp"
#include "platform/shown_name.hpp"

namespace batch {
namespace {

class Walk {
 public:
  Walk(std::string_view pattern, bool recursive,
       const std::function<void(const FoundEntry&)>& found)
      : pattern_(pattern), recursive_(recursive), found_(found) {}

  // `folder` ends in a separator; `below` is its path under the argument's folder.
  void visit(const std::string& folder, const std::string& below) {
    const std::optional<std::vector<platform::FolderEntry>> entries =
        platform::folder_entries(folder);
    if (!entries) {
      // The argument's own folder is reported as no match, as ever.
      if (!below.empty()) report_unreadable(folder);
      return;
    }
    for (const std::string& name : platform::matching_names(*entries, pattern_)) {
      ++result_.found;
      found_({folder + name, below});
    }
    if (!recursive_) return;
    for (const platform::FolderEntry& entry : *entries) {
      if (!entry.folder || entry.link || entry.name == "." || entry.name == "..") continue;
      const std::string sub = entry.name + platform::separator;
      visit(folder + sub, below + sub);
    }
  }

  WalkResult result() const { return result_; }

 private:
  void report_unreadable(const std::string& folder) {
    result_.unreadable_folder = true;
    platform::console_line("Could'nt open " +
                           platform::shown_name(folder.substr(0, folder.size() - 1)));
  }

  std::string_view pattern_;
  bool recursive_;
  const std::function<void(const FoundEntry&)>& found_;
  WalkResult result_;
};

}  // namespace

WalkResult walk_matches(const std::string& full_mask, bool recursive,
                        const std::function<void(const FoundEntry&)>& found) {
  const std::size_t cut = platform::name_start(full_mask);
  Walk walk(std::string_view(full_mask).substr(cut), recursive, found);
  walk.visit(full_mask.substr(0, cut), "");
  return walk.result();
}

}  // namespace batch
