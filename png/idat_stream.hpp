// The scanlines of a picture as one zlib stream, compressed by zlib's deflate and cut into IDAT
// chunks. zlib takes its memory through the platform's allocation seam, so running out of it
// stops the process like any other block that cannot be had.
#pragma once

#include <zlib.h>

#include <cstddef>

#include "platform/byte_sink.hpp"
#include "platform/memory.hpp"

namespace png {

// How deflate works on the stream: zlib's level (0..9) and strategy (Z_DEFAULT_STRATEGY, Z_RLE...).
struct Compression {
  int level;
  int strategy;
};

class IdatStream {
 public:
  // The data of every IDAT chunk but the last is this long.
  static constexpr std::size_t chunk_size = 32768;

  IdatStream(platform::ByteSink& out, Compression compression);
  ~IdatStream();
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  void add(const unsigned char* data, std::size_t size);
  // Ends the zlib stream and writes the last IDAT chunk.
  void finish();

 private:
  void deflate_input(int flush);
  void write_full_chunk();

  platform::ByteSink& out_;
  platform::Block chunk_;
  z_stream stream_{};
};

}  // namespace png
