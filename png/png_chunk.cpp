/*
 * Frames data as a PNG chunk and writes it straight to the sink, without gathering it in a buffer
 * first.
 */
#include "png/png_chunk.hpp"

#include <zlib.h>

namespace png {

void put32(unsigned char* at, std::uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void write_chunk(platform::ByteSink& out, const char (&type)[5], const unsigned char* data,
                 std::size_t size) {
  unsigned char head[8];
  put32(head, static_cast<std::uint32_t>(size));
  for (unsigned i = 0; i < 4; ++i) head[4 + i] = static_cast<unsigned char>(type[i]);
  // The CRC starts with the type and carries on over the data; the length stays outside it.
  unsigned long crc = crc32(0, head + 4, 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  unsigned char tail[4];
  put32(tail, static_cast<std::uint32_t>(crc));
  out.write(head, sizeof head);
  if (size > 0) out.write(data, size);
  out.write(tail, sizeof tail);
}

}  // namespace png
