/*
 * Compresses whole buffers with one libdeflate compressor that lives as long as the object, its
 * output vector reused from call to call.
 */
#include "png/whole_deflate.hpp"

#include <libdeflate.h>

#include "platform/memory.hpp"

namespace png {

WholeDeflate::WholeDeflate(int level) {
  libdeflate_set_memory_allocator(platform::allocate, platform::release);
  compressor_ = libdeflate_alloc_compressor(level);
  if (compressor_ == nullptr) platform::stop_out_of_memory();
}

WholeDeflate::~WholeDeflate() {
  libdeflate_free_compressor(compressor_);
}

std::size_t WholeDeflate::compress(const unsigned char* data, std::size_t size) {
  // The bound always holds the stream, so compressing never fails.
  stream_.resize(libdeflate_zlib_compress_bound(compressor_, size));
  // The vector, sized to the bound above, is cut to the length written.
  stream_.resize(libdeflate_zlib_compress(compressor_, data, size, stream_.data(), stream_.size()));
  return stream_.size();
}

}  // namespace png
