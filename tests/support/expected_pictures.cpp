/*
 * Works out what each picture format should hold for a capture, from its 6-bit colours and its
 * pixel indices. The GIF and the BMP are returned as whole files to compare byte for byte. A PNG
 * is instead taken apart and its parts are checked through gtest expectations, which record
 * failures in the running test. Its expected bit depth and palette length both follow from the
 * highest index in use.
 */
#include "tests/support/expected_pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include "tests/support/captures.hpp"
#include "tests/support/gif_file.hpp"
#include "tests/support/scan_encoder.hpp"

namespace testing_support {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low `size` bytes of the value, lowest first: 1078 (0x436) in 4 bytes gives 36 04 00
// 00.
void put(Bytes& out, std::uint32_t value, unsigned size) {
  for (unsigned i = 0; i < size; ++i) out.push_back(std::uint8_t(value >> 8 * i));
}

// The capture's colours up to the highest index used, entry i for index i.
Bytes expected_palette(const fixture::CaptureImage& image) {
  Bytes palette;
  for (const std::uint8_t component : image.colours) palette.push_back(std::uint8_t(component * 4));
  // Three bytes an index: a highest index of 5 leaves 18 bytes.
  palette.resize(3 * (highest_index(image) + 1));
  return palette;
}

}  // namespace

// The picture needs at least one pixel, as the iterator from max_element is dereferenced.
unsigned highest_index(const fixture::CaptureImage& image) {
  const Bytes indices = indices_of(image);
  return *std::max_element(indices.begin(), indices.end());
}

unsigned expected_depth(const fixture::CaptureImage& image) {
  const unsigned highest = highest_index(image);
  return highest < 2 ? 1 : highest < 4 ? 2 : highest < 16 ? 4 : 8;
}

Bytes expected_gif(const fixture::CaptureImage& image) {
  std::array<std::uint8_t, 768> table;
  for (unsigned i = 0; i < table.size(); ++i) table[i] = std::uint8_t(image.colours[i] * 4);
  // gif_file puts only the code size before the data and the trailer after it, so the encoded data
  // must bring its own sub-block lengths and closing empty block.
  return gif_file(image.width(), image.height(), table, ScanEncoder().encode(indices_of(image)));
}

Bytes expected_bmp(const fixture::CaptureImage& image) {
  const std::uint32_t w = image.width(), h = image.height();
  Bytes file = {'B', 'M'};
  // The pixels start at 1078: 14 bytes of file header, 40 of info header and 256 x 4 of colours.
  // Rows get no padding, which suits the format only for widths that are multiples of 4.
  for (const auto& [value, size] :
       std::vector<std::pair<std::uint32_t, unsigned>>{{1078 + w * h, 4},
                                                       {0, 4},
                                                       {1078, 4},
                                                       {40, 4},
                                                       {w, 4},
                                                       {h, 4},
                                                       {1, 2},
                                                       {8, 2},
                                                       {0, 4},
                                                       {w * h, 4},
                                                       {w, 4},
                                                       {h, 4},
                                                       {256, 4},
                                                       {256, 4}}) {
    put(file, value, size);
  }
  for (unsigned i = 0; i < 256; ++i) {
    const std::uint8_t* rgb = &image.colours[3 * i];
    file.insert(file.end(),
                {std::uint8_t(rgb[2] * 4), std::uint8_t(rgb[1] * 4), std::uint8_t(rgb[0] * 4), 0});
  }
  // BMP rows run from the bottom up when the height is positive; testing before the decrement lets
  // the unsigned y reach row 0 and stop.
  for (unsigned y = h; y-- > 0;) {
    for (unsigned x = 0; x < w; ++x) file.push_back(image.pixel(x, y));
  }
  return file;
}

PngRows expect_png_of(const Bytes& png, const fixture::CaptureImage& image) {
  const PngParts parts = png_parts(png);
  EXPECT_TRUE(parts.signature);
  EXPECT_TRUE(parts.framed) << "bytes after the last chunk, or a chunk cut short";
  // The checks below index the first two chunks and the last, so a shorter list returns here, with
  // `whole` false.
  if (parts.chunks.size() < 4) {
    ADD_FAILURE() << "fewer than 4 chunks";
    return {};
  }
  const PngChunk& header = parts.chunks.front();
  EXPECT_EQ(header.type, "IHDR");
  EXPECT_EQ(header.data, palette_header(image.width(), image.height(), expected_depth(image)));
  EXPECT_EQ(parts.chunks[1].type, "PLTE");
  EXPECT_EQ(parts.chunks[1].data, expected_palette(image));
  for (std::size_t i = 2; i + 1 < parts.chunks.size(); ++i) {
    EXPECT_EQ(parts.chunks[i].type, "IDAT") << "chunk " << i;
    EXPECT_FALSE(parts.chunks[i].data.empty()) << "chunk " << i;
  }
  EXPECT_EQ(parts.chunks.back().type, "IEND");
  EXPECT_TRUE(parts.chunks.back().data.empty());
  for (const PngChunk& chunk : parts.chunks) EXPECT_TRUE(chunk.crc_matches) << chunk.type;
  EXPECT_TRUE(parts.inflated) << "the IDAT data is no whole zlib stream";
  const PngRows rows =
      png_rows(parts.scanlines, image.width(), image.height(), expected_depth(image));
  EXPECT_TRUE(rows.whole) << "the scanlines are no whole picture at that depth";
  EXPECT_TRUE(rows.indices == indices_of(image)) << "the rows hold other indices";
  return rows;
}

}  // namespace testing_support
