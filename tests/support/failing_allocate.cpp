// The allocation seam of the test builds of the programs: with GLT_FAIL_ALLOCATION=N in the
// environment, the Nth block asked for (counting from 1) cannot be had.
#include <cstdlib>

#include "platform/memory.hpp"

namespace platform {

void* allocate(std::size_t size) {
  static long left = [] {
    const char* setting = std::getenv("GLT_FAIL_ALLOCATION");
    return setting != nullptr ? std::atol(setting) : 0L;
  }();
  if (left > 0 && --left == 0) return nullptr;
  return std::malloc(size);
}

void release(void* block) {
  std::free(block);
}

}  // namespace platform
