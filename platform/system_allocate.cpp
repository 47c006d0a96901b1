// The programs take their blocks straight from the C allocator.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/memory.hpp"

namespace platform {

#if defined(__GLIBC__)
namespace {
// A conversion takes and gives back blocks of some hundred kilobytes again and again (deflate's
// tables, a pass after another): kept in the heap rather than mapped and unmapped each time, their
// pages are touched once.
const bool heap_kept = [] {
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  return true;
}();
}  // namespace
#endif

void* allocate(std::size_t size) {
  return std::malloc(size);
}
void release(void* block) {
  std::free(block);
}

}  // namespace platform
