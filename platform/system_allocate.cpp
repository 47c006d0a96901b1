// The programs take their blocks straight from the C allocator.
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/memory.hpp"

namespace platform {

void* allocate(std::size_t size) {
  return std::malloc(size);
}

void* allocate_whole(std::size_t size) {
  void* const block = std::malloc(size);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (block != nullptr) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = start / page * page;
    // The pages the block touches are the allocator's; where this fails they fault as usual.
    ::madvise(reinterpret_cast<void*>(first), start + size - first, MADV_POPULATE_WRITE);
  }
#endif
  return block;
}

void release(void* block) {
  std::free(block);
}

}  // namespace platform
