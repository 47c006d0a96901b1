#include "tests/support/png_file.hpp"

#include <zlib.h>

#include <algorithm>

namespace testing_support {
namespace {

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
  while (parts.signature && file.size() - at >= 12) {
    const std::uint32_t length = big_endian(&file[at]);
    if (file.size() - at - 12 < length) break;
    PngChunk chunk;
    chunk.type.assign(file.begin() + at + 4, file.begin() + at + 8);
    chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
    chunk.crc_matches = crc_of(&file[at + 4], 4 + length) == big_endian(&file[at + 8 + length]);
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    parts.chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  parts.framed = parts.signature && at == file.size();
  if (stream.size() >= 2) parts.zlib_header.assign(stream.begin(), stream.begin() + 2);
  parts.inflated = inflate_all(stream, parts.scanlines);
  return parts;
}

std::vector<std::uint8_t> palette_header(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> header;
  for (const std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(std::uint8_t(value >> shift));
  }
  header.insert(header.end(), {8, 3, 0, 0, 0});  // bit depth 8, palette, deflate, filter 0, rows
  return header;
}

}  // namespace testing_support
