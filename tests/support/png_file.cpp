/*
 * Takes a PNG apart without libpng, so that tests can look at its framing, filters and packed
 * pixels. png_parts() splits the file into chunks, joins the IDAT data and inflates it with zlib;
 * png_rows() then undoes the filters on those scanlines and unpacks the indices. Faults are
 * reported through flags, so partial results may stand beside a false one. palette_header() builds
 * the header data to compare with.
 */
#include "tests/support/png_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace testing_support {
namespace {

// The bytes are widened before shifting, since a byte of 128 or more shifted by 24 would overflow
// int.
std::uint32_t big_endian(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
         at[3];
}

// CRC-32 as the PNG format defines it: the reflected polynomial 0xEDB88320, one bit at a time.
std::uint32_t crc_of(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
  }
  return crc ^ 0xFFFFFFFF;
}

// True only if the stream reaches its end mark and no input follows it. Empty or cut-off data
// makes inflate return Z_BUF_ERROR, which ends the loop; what was decoded so far stays in `out`.
bool inflate_all(const std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  std::uint8_t part[65536];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = part;
    z.avail_out = sizeof part;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), part, part + (sizeof part - z.avail_out));
  }
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

}  // namespace

PngParts png_parts(const std::vector<std::uint8_t>& file) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngParts parts;
  parts.signature = file.size() >= 8 && std::equal(signature, signature + 8, file.begin());
  std::size_t at = 8;
  std::vector<std::uint8_t> stream;
  // The signature test comes first: it proves at least 8 bytes, so the subtraction cannot wrap. 12
  // is the length, type and CRC, four bytes apiece.
  while (parts.signature && file.size() - at >= 12) {
    const std::uint32_t length = big_endian(&file[at]);
    if (file.size() - at - 12 < length) break;
    PngChunk chunk;
    chunk.type.assign(file.begin() + at + 4, file.begin() + at + 8);
    chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
    // The CRC covers the type and the data but not the length. A mismatch is noted and the walk
    // goes on.
    chunk.crc_matches = crc_of(&file[at + 4], 4 + length) == big_endian(&file[at + 8 + length]);
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    parts.chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  // Leftover bytes or a chunk longer than the file leave `at` short of the end. A header chunk of
  // 13 data bytes moves it from 8 to 33.
  parts.framed = parts.signature && at == file.size();
  if (stream.size() >= 2) parts.zlib_header.assign(stream.begin(), stream.begin() + 2);
  parts.inflated = inflate_all(stream, parts.scanlines);
  return parts;
}

std::vector<std::uint8_t> palette_header(std::uint32_t width, std::uint32_t height,
                                         unsigned depth) {
  std::vector<std::uint8_t> header;
  for (const std::uint32_t value : {width, height}) {
    // Highest byte first: 300 becomes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(std::uint8_t(value >> shift));
  }
  // bit depth, palette, deflate, filter method 0, rows in order
  header.insert(header.end(), {std::uint8_t(depth), 3, 0, 0, 0});
  return header;
}

namespace {

// The byte that filter `type` subtracted, from a, b, c: the unfiltered bytes left, above and
// above-left.
unsigned predictor(unsigned type, int a, int b, int c) {
  switch (type) {
    case 1:
      return a;
    case 2:
      return b;
    case 3:
      // Added as ints, so the sum is not cut to a byte: 200 and 100 give 150.
      return (a + b) / 2;
    case 4: {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      // The order settles ties: left, then above, then above-left. With a = 10, b = 25, c = 20, p
      // is 15 and both a and c are 5 away, so a wins.
      return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
  }
  return 0;
}

}  // namespace

PngRows png_rows(const std::vector<std::uint8_t>& scanlines, std::uint32_t width,
                 std::uint32_t height, unsigned depth) {
  PngRows rows;
  // Rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes.
  const std::size_t size = (std::size_t{width} * depth + 7) / 8;
  // Depths 1, 2, 4 and 8 pass; testing for 0 first avoids dividing by it. The exact size makes the
  // row accesses below stay in range.
  if (depth == 0 || 8 % depth != 0 || scanlines.size() != height * (1 + size)) return rows;
  std::vector<std::uint8_t> above(size, 0), row(size);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* line = &scanlines[y * (1 + size)];
    if (line[0] > 4) return rows;
    rows.filters.push_back(line[0]);
    for (std::size_t i = 0; i < size; ++i) {
      // Pixels take at most one byte here, so "left" is one byte back. Neighbours outside the
      // picture count as 0.
      const int a = i > 0 ? row[i - 1] : 0, b = above[i], c = i > 0 ? above[i - 1] : 0;
      // The sum wraps at 256, as the filters require: 200 + 100 gives 44.
      row[i] = std::uint8_t(line[1 + i] + predictor(line[0], a, b, c));
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned bit = x * depth;  // from the row's first byte's highest bit
      // At depth 2, pixel 5 starts at bit 10: byte 1 is shifted right by 8 - 2 - 2 = 4 and masked
      // with 3.
      rows.indices.push_back(
          std::uint8_t(row[bit / 8] >> (8 - depth - bit % 8) & ((1u << depth) - 1)));
    }
    above = row;
  }
  rows.whole = true;
  return rows;
}

}  // namespace testing_support
