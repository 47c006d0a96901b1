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
//                          01 | 5E | 9C  FLG = LL 0 CCCCC: zlib's level class LL (0 for Z_RLE,
//                                        1 for level 2, 2 for level 6), no dictionary, check bits
//                          ...           deflate blocks
//                          4 bytes       Adler-32 of the scanlines
//   IEND, 0 bytes
//
// No other chunk is written. A 320x204 picture: 8 + (12 + 13) + (12 + 768) + IDATs + 12 bytes.
#include "png/png_conversion.hpp"

#include <array>
#include <cstdint>

#include "capture/capture_file.hpp"
#include "capture/compression_progress.hpp"
#include "capture/picture_file.hpp"
#include "platform/file_stream.hpp"
#include "png/idat_stream.hpp"
#include "png/png_chunk.hpp"

namespace png {
namespace {

using capture::Geometry;

constexpr std::string_view unsupported[] = {"This video mode is not (yet) supported !"};

constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void write_header(platform::OutputFile& out, Geometry size) {
  unsigned char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
  put32(header, size.width);
  put32(header + 4, size.height);
  write_chunk(out, "IHDR", header, sizeof header);
}

void write_palette(platform::OutputFile& out, const capture::ColourTable& colours) {
  const std::array<unsigned char, 768> palette = capture::rgb_bytes(colours);
  write_chunk(out, "PLTE", palette.data(), palette.size());
}

// The whole picture as PNG scanlines, H x (1 + W) bytes: each row behind its filter-type byte 0
// (None). The indices of a palette picture are not brightnesses, so no filter predicts them in
// general: a predicting filter halves a picture painted along a colour ramp but doubles a drawn
// one.
platform::Block gather_scanlines(const capture::Picture& picture) {
  const Geometry size = picture.geometry();
  const std::size_t length = 1 + std::size_t{size.width};
  platform::Block scanlines = platform::obtain_block(length * size.height);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    unsigned char* scanline = scanlines.get() + y * length;
    scanline[0] = 0;
    picture.row(y, scanline + 1);
  }
  return scanlines;
}

// Chosen by measurement on photo-like, drawn and noise pictures, by two counts: the colours used
// and the share of pixels equal to the one on their left.
// - Drawn pictures (half their pixels or more repeat the left one) get the full search of level
//   6: their long repeated strings shrink them to a fraction of any quicker setting's size.
// - Noise of few colours (16 or fewer), where repeated strings are short and gain nothing, gets
//   deflate's run-length matching alone: as small as a full search, or smaller, and several times
//   faster.
// - Everything else, photo-like pictures and noise of many colours, gets level 2: as small as
//   level 6 there, or smaller, in half the time or less.
Compression compression_for(const unsigned char* scanlines, Geometry size) {
  std::array<bool, 256> used{};
  std::uint64_t repeats = 0;  // pixels equal to the one on their left
  for (std::uint16_t y = 0; y < size.height; ++y) {
    const unsigned char* row = scanlines + y * (1 + std::size_t{size.width}) + 1;
    used[row[0]] = true;
    for (std::uint16_t x = 1; x < size.width; ++x) {
      used[row[x]] = true;
      repeats += row[x] == row[x - 1];
    }
  }
  unsigned colours = 0;
  for (const bool u : used) colours += u;
  const bool drawn = 2 * repeats >= std::uint64_t{size.width} * size.height;
  if (drawn) return {6, Z_DEFAULT_STRATEGY};
  if (colours <= 16) return {6, Z_RLE};
  return {2, Z_DEFAULT_STRATEGY};
}

void compress(platform::OutputFile& out, const capture::Picture& picture, bool quiet) {
  const Geometry size = picture.geometry();
  const platform::Block scanlines = gather_scanlines(picture);
  IdatStream idat(out, compression_for(scanlines.get(), size));
  const std::size_t length = 1 + std::size_t{size.width};
  capture::CompressionProgress progress(size.height, quiet);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    idat.add(scanlines.get() + y * length, length);
    progress.row_done(y);
  }
  idat.finish();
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
  const capture::Picture picture(capture.layout(), capture.geometry(), planes);
  out.write(signature, sizeof signature);
  write_header(out, picture.geometry());
  write_palette(out, colours);
  compress(out, picture, settings.quiet);
  write_chunk(out, "IEND", nullptr, 0);
  if (!capture::commit_after_progress(out)) return capture::Outcome::not_converted;
  return capture.converted();
}

}  // namespace png
