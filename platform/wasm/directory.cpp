// Names in the page: a capture's name is its own full path, with '/' the only separator it could
// hold.
#include "platform/directory.hpp"

namespace platform {

std::size_t name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

const char separator = '/';

}  // namespace platform
