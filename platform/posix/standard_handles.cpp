/*
 * Gives descriptor 0 or 1 as a handle, or no_handle when F_GETFD fails because that descriptor is
 * closed.
 */
#include <fcntl.h>
#include <unistd.h>

#include "platform/system_file.hpp"

namespace platform::system {
namespace {

Handle open_one(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) < 0 ? no_handle : Handle{descriptor};
}

}  // namespace

Handle standard_input() {
  return open_one(STDIN_FILENO);
}

Handle standard_output() {
  return open_one(STDOUT_FILENO);
}

}  // namespace platform::system
