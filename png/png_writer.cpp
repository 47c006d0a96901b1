// A palette PNG holding the whole picture of one capture. Numbers are big-endian.
//
//   89 50 4E 47 0D 0A 1A 0A    signature: 0x89 "PNG" CR LF 0x1A LF
//
// then the chunks IHDR, PLTE, one or more IDAT, and IEND, each framed as (png_chunk.cpp)
//
//   4 bytes   length of the data alone
//   4 bytes   type: four ASCII letters
//   length    data
//   4 bytes   CRC-32 (zlib's crc32) over type and data
//
//   IHDR, 13 bytes       0  4  width W
//                        4  4  height H
//                        8  1  bit depth D: bits a pixel, the fewest of 1, 2, 4, 8 that hold the
//                              highest colour index the picture uses (1 below 2, 2 below 4, 4
//                              below 16)
//                        9  1  colour type 3 = 0000 0011: palette (1) | colour (2), no alpha (4)
//                       10  1  compression method 0: zlib's deflate
//                       11  1  filter method 0: a filter-type byte before each scanline
//                       12  1  interlace method 0: none, rows top-down
//   PLTE, 3 x E bytes    E = the highest index used + 1 entries of (red, green, blue): the
//                        capture's 6-bit values x 4, entry i for index i, so that the indices stay
//                        the capture's own; the entries above the highest index are left out
//   IDAT, one or more    together one zlib stream (idat_stream.hpp), 32768 bytes a chunk but the
//                        last (one chunk for the whole stream in the smallest mode), of the H
//                        scanlines top row first, each 1 + ceil(W x D / 8) bytes:
//                          T             filter type (row_filter.hpp): 0 None, the row as it is;
//                                        1 Sub, 2 Up, 3 Average, 4 Paeth, each byte less its
//                                        prediction from the bytes left, above and above-left
//                          ...           the row's colour indices, left to right, D bits each,
//                                        8 / D to a byte, the leftmost in its highest bits; the
//                                        last byte's unused low bits 0; then filtered by T
//                        the stream:
//                          78            CMF = 0111 1000: a 32 KB window (7), deflate (8)
//                          01 | 5E | 9C  FLG = LL 0 CCCCC: zlib's level class LL (0 for Z_RLE,
//                          | DA          1 for level 2, 2 for level 6, 3 for level 9), no
//                                        dictionary, check bits
//                          ...           deflate blocks
//                          4 bytes       Adler-32 of the scanlines
//   IEND, 0 bytes
//
// No other chunk is written. A 320x204 picture of 256 colours: 8 + (12 + 13) + (12 + 768) +
// IDATs + 12 bytes.
#include "png/png_writer.hpp"

#include <array>
#include <cstdint>

#include "png/compression_plan.hpp"
#include "png/idat_stream.hpp"
#include "png/packed_rows.hpp"
#include "png/png_chunk.hpp"
#include "png/row_deflate.hpp"
#include "png/smallest_search.hpp"

namespace png {
namespace {

constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void write_header(platform::ByteSink& out, const PackedRows& rows) {
  unsigned char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
  put32(header, rows.width());
  put32(header + 4, rows.height());
  header[8] = static_cast<unsigned char>(rows.bit_depth());
  write_chunk(out, "IHDR", header, sizeof header);
}

void write_palette(platform::ByteSink& out, const capture::Colours& colours,
                   const PackedRows& rows) {
  const std::array<std::uint8_t, 768> palette = capture::rgb_bytes(colours);
  write_chunk(out, "PLTE", palette.data(), 3 * (std::size_t{rows.highest_index()} + 1));
}

// The usual plan, in one pass through deflate.
bool compress(platform::ByteSink& out, const PackedRows& rows, platform::Progress& progress) {
  const Plan plan = usual_plan(rows);
  RowCount count(1, progress);
  IdatStream idat(out, plan.compression);
  return deflate_rows(idat, rows, plan, count);
}

// Every plan worth trying measured, then the smallest written as one IDAT chunk.
bool compress_smallest(platform::ByteSink& out, const PackedRows& rows,
                       platform::Progress& progress) {
  RowCount count(smallest_passes, progress);
  const SmallestPlan best = smallest_plan(rows, count);
  if (!best.found) return false;
  IdatStream idat(out, best.plan.compression, best.stream_length);
  return deflate_rows(idat, rows, best.plan, count);
}

using Compress = bool (*)(platform::ByteSink&, const PackedRows&, platform::Progress&);

bool write(const capture::Picture& picture, const capture::Colours& colours,
           platform::ByteSink& sink, platform::Progress& progress, Compress compress_rows) {
  const PackedRows rows(picture);
  sink.write(signature, sizeof signature);
  write_header(sink, rows);
  write_palette(sink, colours, rows);
  if (!compress_rows(sink, rows, progress)) return false;
  write_chunk(sink, "IEND", nullptr, 0);
  return true;
}

}  // namespace

bool write_png(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress) {
  return write(picture, colours, sink, progress, compress);
}

bool write_smallest_png(const capture::Picture& picture, const capture::Colours& colours,
                        platform::ByteSink& sink, platform::Progress& progress) {
  return write(picture, colours, sink, progress, compress_smallest);
}

}  // namespace png
