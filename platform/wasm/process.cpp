#include "platform/process.hpp"

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

void prepare_console() {}  // the console keeps the bytes as written

}  // namespace platform
