// The programs take their blocks straight from the C allocator.
#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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
