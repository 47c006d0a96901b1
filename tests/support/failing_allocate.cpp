// The allocation seam of the test builds of the programs. Every allocation counts, the blocks of
// the plane store and the streams and everything that comes from operator new alike:
// - GLT_FAIL_ALLOCATION=N: the Nth allocation (counting from 1) cannot be had;
// - GLT_COUNT_ALLOCATIONS=FILE: the number of allocations the run made is written to FILE at
//   its end, so that a test can fail each of them in turn.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/memory.hpp"

namespace {

long setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : 0L;
}

std::atomic<long> made{0};

// Writes the count when the program ends normally; a stop by std::_Exit leaves no count.
struct CountReport {
  ~CountReport() {
    const char* file = std::getenv("GLT_COUNT_ALLOCATIONS");
    if (file == nullptr) return;
    if (std::FILE* out = std::fopen(file, "w")) {
      std::fprintf(out, "%ld\n", made.load());
      std::fclose(out);
    }
  }
} count_report;

void* counted(std::size_t size) {
  static const long failing = setting("GLT_FAIL_ALLOCATION");
  if (++made == failing) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

// As the standard operator new does: ask the new handler (which stops the process) or throw.
void* counted_new(std::size_t size) {
  for (;;) {
    if (void* block = counted(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace platform {

void* allocate(std::size_t size) {
  return counted(size);
}

void* allocate_whole(std::size_t size) {
  return counted(size);
}

void release(void* block) {
  std::free(block);
}

}  // namespace platform

void* operator new(std::size_t size) {
  return counted_new(size);
}
void* operator new[](std::size_t size) {
  return counted_new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
