#include "png/idat_stream.hpp"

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
constexpr int memory_level = 8;  // zlib's default: a 64 KB hash table

}  // namespace

IdatStream::IdatStream(platform::ByteSink& out, Compression compression)
    : out_(out), chunk_(platform::obtain_block(chunk_size)) {
  stream_.zalloc = allocate_for_zlib;
  stream_.zfree = release_for_zlib;
  // With these fixed parameters the only failure is zlib's memory (five blocks) not to be had.
  if (deflateInit2(&stream_, compression.level, Z_DEFLATED, window_bits, memory_level,
                   compression.strategy) != Z_OK) {
    platform::stop_out_of_memory();
  }
  stream_.next_out = chunk_.get();
  stream_.avail_out = chunk_size;
}

IdatStream::~IdatStream() {
  deflateEnd(&stream_);
}

void IdatStream::add(const unsigned char* data, std::size_t size) {
  stream_.next_in = data;
  stream_.avail_in = static_cast<uInt>(size);
  deflate_input(Z_NO_FLUSH);
}

void IdatStream::finish() {
  stream_.avail_in = 0;
  deflate_input(Z_FINISH);
  const std::size_t rest = chunk_size - stream_.avail_out;
  if (rest > 0) write_chunk(out_, "IDAT", chunk_.get(), rest);
}

// Runs deflate until it has taken all the input (and, with Z_FINISH, ended the stream), writing
// each chunk as it fills.
void IdatStream::deflate_input(int flush) {
  for (;;) {
    if (stream_.avail_out == 0) write_full_chunk();
    const int result = deflate(&stream_, flush);
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0) return;
  }
}

void IdatStream::write_full_chunk() {
  write_chunk(out_, "IDAT", chunk_.get(), chunk_size);
  stream_.next_out = chunk_.get();
  stream_.avail_out = chunk_size;
}

}  // namespace png
