// A palette PNG holding the whole picture of one capture. Numbers are big-endian.
//
//   89 50 4E 47 0D 0A 1A 0A    signature: 0x89 "PNG" CR LF 0x1A LF
//
// then four kinds of chunk, each framed as (png_chunk.cpp)
//
//   4 bytes   length of the data alone
//   4 bytes   type: four ASCII letters
//   length    data
//   4 bytes   CRC-32 (zlib's crc32) over type and data
//
//   IHDR, 13 bytes       0  4  width W
//                        4  4  height H
//                        8  1  bit depth 8: one byte a pixel
//                        9  1  colour type 3 = 0000 0011: palette (1) | colour (2), no alpha (4)
//                       10  1  compression method 0: zlib's deflate
//                       11  1  filter method 0: a filter-type byte before each scanline
//                       12  1  interlace method 0: none, rows top-down
//   PLTE, 768 bytes      256 x (red, green, blue): the capture's 6-bit values x 4
//   IDAT, one or more    together one zlib stream (idat_stream.hpp), 32768 bytes a chunk but the
//                        last, of the H scanlines top row first, each 1 + W bytes:
//                          00            filter type 0, None: the row as it is
//                          W bytes       the row's colour indices, left to right
//                        the stream:
//                          78            CMF = 0111 1000: a 32 KB window (7), deflate (8)
//                          01 | 9C       FLG = LL 0 CCCCC: zlib's level class LL (0 for Z_RLE,
//                                        2 for level 6), no dictionary, check bits
//                          ...           deflate blocks
//                          4 bytes       Adler-32 of the scanlines
//   IEND, 0 bytes
//
// No other chunk is written. A 320x204 picture: 8 + (12 + 13) + (12 + 768) + IDATs + 12 bytes.
#include "png/png_conversion.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "capture/capture_file.hpp"
#include "capture/compression_progress.hpp"
#include "platform/console.hpp"
#include "platform/file_stream.hpp"
#include "png/idat_stream.hpp"
#include "png/png_chunk.hpp"

namespace png {
namespace {

using capture::Geometry;
using platform::console_line;

constexpr capture::Converter converter{
    "GLT2PNG", "PNG", {"This video mode is not (yet) supported !", ""}};

constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put32(unsigned char* at, std::uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void write_header(platform::OutputFile& out, Geometry size) {
  unsigned char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
  put32(header, size.width);
  put32(header + 4, size.height);
  write_chunk(out, "IHDR", header, sizeof header);
}

void write_palette(platform::OutputFile& out, const capture::ColourTable& colours) {
  std::array<unsigned char, 768> palette;
  for (unsigned i = 0; i < colours.size(); ++i) {
    palette[3 * i] = static_cast<unsigned char>(colours[i].red * 4);
    palette[3 * i + 1] = static_cast<unsigned char>(colours[i].green * 4);
    palette[3 * i + 2] = static_cast<unsigned char>(colours[i].blue * 4);
  }
  write_chunk(out, "PLTE", palette.data(), palette.size());
}

unsigned colours_used(const capture::Picture& picture) {
  const Geometry size = picture.geometry();
  std::vector<std::uint8_t> row(size.width);
  std::array<bool, 256> used{};
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, row.data());
    for (const std::uint8_t index : row) used[index] = true;
  }
  unsigned count = 0;
  for (const bool u : used) count += u;
  return count;
}

// Chosen by measurement on a photo-like and a noise capture: run-length matching is as small as
// a full search on pictures of few colours and several times faster; on many colours it falls
// far behind, and level 6 is the smallest setting that stays quick.
Compression compression_for(const capture::Picture& picture) {
  if (colours_used(picture) <= 16) return {Z_DEFAULT_COMPRESSION, Z_RLE};
  return {6, Z_DEFAULT_STRATEGY};
}

void compress(platform::OutputFile& out, const capture::Picture& picture) {
  const Geometry size = picture.geometry();
  IdatStream idat(out, compression_for(picture));
  std::vector<std::uint8_t> scanline(1 + size.width);
  scanline[0] = 0;  // filter type None
  capture::CompressionProgress progress(size.height);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, scanline.data() + 1);
    idat.add(scanline.data(), scanline.size());
    progress.row_done(y);
  }
  idat.finish();
}

}  // namespace

void convert_png(const std::string& capture_name) {
  capture::Capture capture(capture_name);
  if (!capture.open(converter)) return;
  const capture::ColourTable colours = capture.read_colour_table();
  capture::PlaneStore planes;
  capture.read_planes(planes);

  platform::OutputFile out(capture.output_name());
  if (out.failed()) {
    capture.report_unwritten();
    return;
  }
  const capture::Picture picture(capture.layout(), capture.geometry(), planes);
  out.write(signature, sizeof signature);
  write_header(out, picture.geometry());
  write_palette(out, colours);
  compress(out, picture);
  write_chunk(out, "IEND", nullptr, 0);
  if (out.commit()) {
    console_line("Done.");
  } else {
    console_line("Failed.");
    capture.report_unwritten();
  }
}

}  // namespace png
