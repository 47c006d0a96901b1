// The programs take their blocks straight from the C allocator.
#include <cstdlib>

#include "platform/memory.hpp"

namespace platform {

void* allocate(std::size_t size) {
  return std::malloc(size);
}
void release(void* block) {
  std::free(block);
}

}  // namespace platform
