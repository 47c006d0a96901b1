// The programs take their blocks straight from the C allocator. A large block is about to be
// written whole (a capture's bytes, the string table): where the system can, all its pages are
// made present by one request, which costs less than the fault that each page's first write
// would take.
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/memory.hpp"

namespace platform {
namespace {

constexpr std::size_t large_block = 64 * 1024;

void make_present(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = start / page * page;
  // The pages the block touches belong to the allocator; failing leaves them to fault as usual.
  ::madvise(reinterpret_cast<void*>(first), start + size - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace

void* allocate(std::size_t size) {
  void* const block = std::malloc(size);
  if (block != nullptr && size >= large_block) make_present(block, size);
  return block;
}
void release(void* block) {
  std::free(block);
}

}  // namespace platform
