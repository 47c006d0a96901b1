// Fuzz harness: any bytes (the first 96 KB: three windows, at a fuzzer's pace) through the
// smallest mode's own deflate, read back by zlib's inflate, which must give the bytes again and
// end where the stream ends.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "png/optimal_deflate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min<std::size_t>(size, 96 * 1024);
  const std::vector<unsigned char> stream = png::optimal_zlib_stream(data, size, 2);
  std::vector<unsigned char> back(size + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = back.data();
  z.avail_out = static_cast<uInt>(back.size());
  const int status = inflate(&z, Z_FINISH);
  const bool same = status == Z_STREAM_END && z.avail_in == 0 && z.total_out == size &&
                    std::equal(data, data + size, back.begin());
  inflateEnd(&z);
  if (!same) std::abort();
  return 0;
}
