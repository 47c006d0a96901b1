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
#include "png/png_conversion.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "capture/capture_file.hpp"
#include "capture/picture_file.hpp"
#include "platform/console.hpp"
#include "platform/file_stream.hpp"
#include "png/compression_plan.hpp"
#include "png/idat_stream.hpp"
#include "png/packed_rows.hpp"
#include "png/png_chunk.hpp"
#include "png/row_deflate.hpp"
#include "png/smallest_search.hpp"

namespace png {
namespace {

constexpr std::string_view unsupported[] = {"This video mode is not (yet) supported !"};

constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void write_header(platform::OutputFile& out, const PackedRows& rows) {
  unsigned char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
  put32(header, rows.width());
  put32(header + 4, rows.height());
  header[8] = static_cast<unsigned char>(rows.bit_depth());
  write_chunk(out, "IHDR", header, sizeof header);
}

void write_palette(platform::OutputFile& out, const capture::ColourTable& colours,
                   const PackedRows& rows) {
  const std::array<unsigned char, 768> palette = capture::rgb_bytes(colours);
  write_chunk(out, "PLTE", palette.data(), 3 * (std::size_t{rows.highest_index()} + 1));
}

// The usual plan, in one pass through deflate.
bool compress(platform::OutputFile& out, const PackedRows& rows, bool quiet) {
  const Plan plan = usual_plan(rows);
  RowCount count(rows.height(), 1, quiet);
  IdatStream idat(out, plan.compression);
  return deflate_rows(idat, rows, plan, count);
}

// Every plan worth trying measured, then the smallest written as one IDAT chunk.
bool compress_smallest(platform::OutputFile& out, const PackedRows& rows, bool quiet) {
  RowCount count(rows.height(), smallest_passes, quiet);
  const SmallestPlan best = smallest_plan(rows, count);
  if (!best.found) return false;
  IdatStream idat(out, best.plan.compression, best.stream_length);
  return deflate_rows(idat, rows, best.plan, count);
}

}  // namespace

const capture::OpeningTexts opening_texts{program_name, extension, unsupported};

capture::Outcome convert_png(const std::string& capture_name, const capture::Settings& settings) {
  capture::Capture capture(capture_name, settings.picture_folder);
  if (!capture.examine(opening_texts)) return capture::Outcome::not_converted;
  const capture::ColourTable colours = capture.read_colour_table();
  const capture::PlaneStore planes = capture.read_planes();
  if (!capture.read_in_full()) return capture::Outcome::not_converted;

  platform::OutputFile out(capture.picture_name());
  if (!capture::created(out)) return capture::Outcome::not_converted;
  const PackedRows rows(capture::Picture(capture.layout(), capture.geometry(), planes));
  out.write(signature, sizeof signature);
  write_header(out, rows);
  write_palette(out, colours, rows);
  const bool compressed = settings.smallest ? compress_smallest(out, rows, settings.quiet)
                                            : compress(out, rows, settings.quiet);
  if (!compressed) {
    platform::console_line("Failed.");  // deflate refused to go on: the picture is not written
    capture::report_unwritten(out);
    return capture::Outcome::not_converted;
  }
  write_chunk(out, "IEND", nullptr, 0);
  if (!capture::commit_after_progress(out)) return capture::Outcome::not_converted;
  return capture.converted();
}

}  // namespace png
