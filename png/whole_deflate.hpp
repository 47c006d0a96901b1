// libdeflate over a whole buffer at once, as a zlib stream: faster than zlib's deflate at the same
// level, and at its levels 10 to 12 smaller than zlib's strongest.
#pragma once

#include <cstddef>
#include <vector>

struct libdeflate_compressor;

namespace png {

// A compressor of one level (0 stores, 1 to 12 search ever harder), kept for many buffers: its
// tables and its output come from the platform's blocks once, so running out of memory stops the
// process like any other block that cannot be had.
class WholeDeflate {
 public:
  explicit WholeDeflate(int level);
  ~WholeDeflate();
  WholeDeflate(const WholeDeflate&) = delete;
  WholeDeflate& operator=(const WholeDeflate&) = delete;

  // The length of `data`'s zlib stream, the stream itself kept until the next call.
  std::size_t compress(const unsigned char* data, std::size_t size);
  const std::vector<unsigned char>& stream() const { return stream_; }

 private:
  libdeflate_compressor* compressor_;
  std::vector<unsigned char> stream_;
};

}  // namespace png
