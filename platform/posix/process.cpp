#include "platform/process.hpp"

#include <unistd.h>

#include "platform/console.hpp"

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

void prepare_console() {}  // standard output already passes bytes unchanged

bool console_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace platform
