// Memory for the plane store, the stream buffers, the PNG scanlines and zlib. Running out of
// memory is not a per-file failure: the process reports it, removes any unfinished output and
// stops with status 203.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

constexpr int out_of_memory_status = 203;

struct BlockRelease {
  void operator()(unsigned char* block) const;
};
using Block = std::unique_ptr<unsigned char[], BlockRelease>;

// A block of `size` bytes, or the process stops.
Block obtain_block(std::size_t size);
// The same for a block about to be written whole (a capture's bytes, a table emptied at once).
Block obtain_whole_block(std::size_t size);

[[noreturn]] void stop_out_of_memory();

// Makes a failing operator new stop the process the same way.
void stop_on_failed_new();

// The one place where blocks come from: the system allocator in the programs, a seam that can be
// told to fail in the tests. Returns nullptr when the memory cannot be had. allocate_whole is for
// a block about to be written whole: where the system can, all its pages are made present by one
// request, which costs less than the fault that each page's first write would take.
void* allocate(std::size_t size);
void* allocate_whole(std::size_t size);
void release(void* block);

}  // namespace platform
