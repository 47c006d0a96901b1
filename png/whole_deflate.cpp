#include "png/whole_deflate.hpp"

#include "platform/memory.hpp"

#if GLT_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace png {

#if GLT_LIBDEFLATE

namespace {

constexpr int strongest_level = 12;

// libdeflate takes its memory (some megabytes at level 12) through the platform's allocation
// seam, so running out of it stops the process like any other block that cannot be had.
struct Compressor {
  Compressor() {
    libdeflate_set_memory_allocator(platform::allocate, platform::release);
    compressor = libdeflate_alloc_compressor(strongest_level);
    if (compressor == nullptr) platform::stop_out_of_memory();
  }
  ~Compressor() { libdeflate_free_compressor(compressor); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  libdeflate_compressor* compressor;
};

}  // namespace

bool whole_deflate_available() {
  return true;
}

std::vector<unsigned char> whole_deflate(const unsigned char* data, std::size_t size) {
  Compressor level12;
  std::vector<unsigned char> stream(libdeflate_zlib_compress_bound(level12.compressor, size));
  // The bound always holds the stream, so it never fails.
  stream.resize(
      libdeflate_zlib_compress(level12.compressor, data, size, stream.data(), stream.size()));
  return stream;
}

#else

bool whole_deflate_available() {
  return false;
}

std::vector<unsigned char> whole_deflate(const unsigned char*, std::size_t) {
  return {};
}

#endif

}  // namespace png
