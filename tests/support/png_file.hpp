// A PNG file taken apart here, for the tests' own expectations: the signature, each chunk with a
// CRC worked out bit by bit, and the scanlines the IDAT chunks hold, through zlib's inflate.
// Unlike libpng, this runs on the Windows build too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngChunk {
  std::string type;
  std::vector<std::uint8_t> data;
  bool crc_matches = false;
};

struct PngParts {
  bool signature = false;  // the 8 bytes of the PNG signature lead
  bool framed = false;     // the file is chunks to its last byte
  std::vector<PngChunk> chunks;
  bool inflated = false;                  // the IDAT data, joined, is one whole zlib stream
  std::vector<std::uint8_t> zlib_header;  // its first two bytes
  std::vector<std::uint8_t> scanlines;    // what it inflates to
};

PngParts png_parts(const std::vector<std::uint8_t>& file);

// The 13 bytes of IHDR for a palette picture of `depth` bits a pixel without interlace.
std::vector<std::uint8_t> palette_header(std::uint32_t width, std::uint32_t height, unsigned depth);

// The picture that PNG scanlines hold, undone here step by step as the format defines it: each
// row's filter type, and the colour indices, one byte a pixel, top row first. `whole` is false
// when the scanlines are not H rows of 1 + ceil(W x depth / 8) bytes or a filter type is not 0..4.
struct PngRows {
  bool whole = false;
  std::vector<std::uint8_t> filters;
  std::vector<std::uint8_t> indices;
};
PngRows png_rows(const std::vector<std::uint8_t>& scanlines, std::uint32_t width,
                 std::uint32_t height, unsigned depth);

}  // namespace testing_support
