#include "png/idat_stream.hpp"

#include <algorithm>
#include <cstring>

#include "png/png_chunk.hpp"

namespace png {
namespace {

// zlib's allocation hooks, given the platform's blocks.
voidpf allocate_for_zlib(voidpf, uInt items, uInt size) {
  return platform::allocate(std::size_t{items} * size);
}
void release_for_zlib(voidpf, voidpf block) {
  platform::release(block);
}

constexpr int window_bits = 15;  // a 32 KB window, the most deflate has

}  // namespace

IdatStream::IdatStream(platform::ByteSink& out, Compression compression, std::size_t chunk_size)
    : out_(out), chunk_size_(chunk_size), chunk_(platform::obtain_block(chunk_size)) {
  stream_.zalloc = allocate_for_zlib;
  stream_.zfree = release_for_zlib;
  // With these fixed parameters the only failure is zlib's memory (five blocks) not to be had.
  zlib_ = compression.deflater == Deflater::zlib;
  if (zlib_ && deflateInit2(&stream_, compression.level, Z_DEFLATED, window_bits,
                            compression.memory_level, compression.strategy) != Z_OK) {
    platform::stop_out_of_memory();
  }
  stream_.next_out = chunk_.get();
  stream_.avail_out = static_cast<uInt>(chunk_size_);
}

IdatStream::~IdatStream() {
  if (zlib_) deflateEnd(&stream_);
}

void IdatStream::add(const unsigned char* data, std::size_t size) {
  if (!zlib_) {
    failed_ = true;  // libdeflate's stream comes made, through add_compressed()
    return;
  }
  stream_.next_in = data;
  stream_.avail_in = static_cast<uInt>(size);
  deflate_input(Z_NO_FLUSH);
}

void IdatStream::add_compressed(const unsigned char* data, std::size_t size) {
  precompressed_ = true;
  while (size > 0) {
    if (stream_.avail_out == 0) write_full_chunk();
    const std::size_t part = std::min<std::size_t>(size, stream_.avail_out);
    std::memcpy(stream_.next_out, data, part);
    stream_.next_out += part;
    stream_.avail_out -= static_cast<uInt>(part);
    data += part;
    size -= part;
    copied_ += part;
  }
}

void IdatStream::finish() {
  stream_.avail_in = 0;
  if (!precompressed_ && zlib_) deflate_input(Z_FINISH);
  const std::size_t rest = chunk_size_ - stream_.avail_out;
  if (!failed_ && rest > 0) write_chunk(out_, "IDAT", chunk_.get(), rest);
}

// Runs deflate until it has taken all the input (and, with Z_FINISH, ended the stream), writing
// each chunk as it fills. There is always room for output when deflate is called, so any result
// but Z_OK, or Z_STREAM_END at the end, means the stream cannot go on (Z_STREAM_ERROR, or
// Z_BUF_ERROR for input after the end): the stream fails rather than ask again for ever.
void IdatStream::deflate_input(int flush) {
  while (!failed_) {
    if (stream_.avail_out == 0) write_full_chunk();
    const int result = deflate(&stream_, flush);
    if (flush == Z_FINISH && result == Z_STREAM_END) return;
    if (result != Z_OK && !(result == Z_BUF_ERROR && flush != Z_FINISH && stream_.avail_in == 0)) {
      failed_ = true;
    } else if (flush != Z_FINISH && stream_.avail_in == 0) {
      return;
    }
  }
}

void IdatStream::write_full_chunk() {
  write_chunk(out_, "IDAT", chunk_.get(), chunk_size_);
  stream_.next_out = chunk_.get();
  stream_.avail_out = static_cast<uInt>(chunk_size_);
}

}  // namespace png
