#include "convert/picture_name.hpp"

#include "platform/directory.hpp"

namespace convert {

std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder) {
  const std::size_t dot = capture_name.rfind('.');
  const bool in_own_name = dot != std::string::npos && dot >= platform::name_start(capture_name);
  std::string name = in_own_name ? capture_name.substr(0, dot + 1) : capture_name + ".";
  name.append(extension);
  return folder.empty() ? name : folder + name.substr(platform::name_start(name));
}

}  // namespace convert
