#include "platform/process.hpp"

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

void prepare_console() {}  // standard output already passes bytes unchanged

}  // namespace platform
