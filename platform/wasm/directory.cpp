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

std::vector<std::string> matching_entries(const std::string& full_mask) {
  std::vector<std::string> names;
  for (const std::string& name : memory_files::names()) {
    if (wildcard_match(full_mask, name)) names.push_back(name);
  }
  return names;
}

}  // namespace platform
