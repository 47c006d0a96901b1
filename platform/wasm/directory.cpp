// Names in the page's memory: one flat folder, so a name is its own full path, and '/' is the
// only separator a name could hold.
#include "platform/directory.hpp"

#include "platform/wasm/memory_files.hpp"

namespace platform {

std::size_t name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::optional<std::string> expand_path(const std::string& mask) {
  return mask;
}

const char separator = '/';

// The names whose part up to the last '/' is `folder`; none is a folder.
std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  for (const std::string& name : memory_files::names()) {
    if (name.compare(0, folder.size(), folder) == 0 && name_start(name) == folder.size()) {
      entries.push_back({name.substr(folder.size())});
    }
  }
  return entries;
}

bool make_folder(const std::string&) {
  return false;
}

}  // namespace platform
