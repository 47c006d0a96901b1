// The scanlines of a picture as one zlib stream, compressed by zlib's deflate and cut into IDAT
// chunks. zlib takes its memory through the platform's allocation seam, so running out of it
// stops the process like any other block that cannot be had.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "platform/byte_sink.hpp"
#include "platform/memory.hpp"

namespace png {

// Which deflate makes the stream: zlib's, row by row, or over the whole picture at once
// libdeflate's (whole_deflate.hpp) or the smallest mode's own (optimal_deflate.hpp), whose
// stream is then handed over made.
enum class Deflater : unsigned char { zlib, libdeflate, optimal };

// How deflate works on the stream: the level (zlib's 0..9, libdeflate's 0..12), zlib's strategy
// (Z_DEFAULT_STRATEGY, Z_RLE...) and memory level (8, zlib's default, a 64 KB hash table; 9
// doubles the table and the blocks).
struct Compression {
  int level;
  int strategy;
  int memory_level = 8;
  Deflater deflater = Deflater::zlib;
};

// Takes the compressed bytes and forgets them: a pass that only measures the stream's length.
class Discard final : public platform::ByteSink {
 public:
  void write(const unsigned char*, std::size_t) override {}
};

class IdatStream {
 public:
  // The data of every IDAT chunk but the last is this long, unless the stream is given another.
  static constexpr std::size_t usual_chunk_size = 32768;

  IdatStream(platform::ByteSink& out, Compression compression,
             std::size_t chunk_size = usual_chunk_size);
  ~IdatStream();
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  void add(const unsigned char* data, std::size_t size);
  // Bytes of a whole zlib stream made before, cut into chunks as deflate's output is; then no
  // data goes through deflate, and finish() writes the last chunk alone. The only way in for a
  // stream of libdeflate's.
  void add_compressed(const unsigned char* data, std::size_t size);
  // Ends the zlib stream and writes the last IDAT chunk.
  void finish();
  // Whether deflate refused to go on; the chunks written are then no whole picture, and nothing
  // more is written.
  bool failed() const { return failed_; }
  // The zlib stream's length so far, in bytes.
  std::uint64_t stream_length() const { return precompressed_ ? copied_ : stream_.total_out; }

 private:
  void deflate_input(int flush);
  void write_full_chunk();

  platform::ByteSink& out_;
  std::size_t chunk_size_;
  platform::Block chunk_;
  z_stream stream_{};
  bool failed_ = false;
  bool precompressed_ = false;
  bool zlib_ = false;  // whether zlib's deflate was started
  std::uint64_t copied_ = 0;
};

}  // namespace png
