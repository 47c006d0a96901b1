// The programs take their blocks straight from the C allocator.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/memory.hpp"

namespace platform {

#if defined(__GLIBC__)
namespace {
// A conversion takes and gives back blocks of tens of kilobytes again and again (deflate's
// tables, one pass after another): the heap keeps what is given back rather than hand it to the
// system and fault its pages in anew. (Set, the threshold also stops the C library from raising
// its mapping threshold as it goes, so blocks of 128 KB and more are mapped and given back whole:
// a smaller peak.)
const bool heap_kept = [] {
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
