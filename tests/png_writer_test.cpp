// The parts of the PNG writer: the IDAT stream at every length a chunk can end with, and when
// deflate refuses to go on; the filters, undone by the tests' own reading of scanlines; and the
// entropy that chooses among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "png/idat_stream.hpp"
#include "png/row_filter.hpp"
#include "tests/support/png_file.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// The bytes written, gathered in memory.
class Memory final : public platform::ByteSink {
 public:
  void write(const unsigned char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
  Bytes bytes;
};

std::uint32_t big_endian(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
         at[3];
}

// Stored blocks (level 0) make a zlib stream a few bytes longer than its data: from data of
// 32768 - 16 bytes up, the streams end at each of the 32768 offsets of the second chunk, and the
// first cross of a chunk boundary at each of them. Every chunk is an IDAT chunk, every one but the
// last full, the last not empty, and the chunks together are the stream of the data. (The chunks'
// CRCs are the conversion tests' to check; they would take the most time here.)
TEST(IdatStream, EndsAChunkAtEveryOffset) {
  constexpr std::size_t chunk = png::IdatStream::usual_chunk_size;
  Bytes data(2 * chunk), inflated(2 * chunk);
  std::mt19937 random(7);
  for (std::uint8_t& byte : data) byte = std::uint8_t(random());
  std::vector<bool> ended(chunk, false);
  std::size_t ends = 0;
  Memory memory;
  Bytes stream;
  for (std::size_t size = chunk - 16; ends < chunk && size < data.size(); ++size) {
    memory.bytes.clear();
    stream.clear();
    {
      png::IdatStream idat(memory, {0, Z_DEFAULT_STRATEGY});
      idat.add(data.data(), size);
      idat.finish();
      ASSERT_FALSE(idat.failed());
    }
    std::size_t at = 0, last = 0;
    while (memory.bytes.size() - at >= 12) {
      const std::size_t length = big_endian(&memory.bytes[at]);
      ASSERT_LE(length, memory.bytes.size() - at - 12) << size;
      ASSERT_EQ(std::string(memory.bytes.begin() + at + 4, memory.bytes.begin() + at + 8), "IDAT");
      ASSERT_TRUE(last == chunk || stream.empty()) << "a chunk before the last is not full";
      ASSERT_GT(length, 0u) << size;
      stream.insert(stream.end(), &memory.bytes[at + 8], &memory.bytes[at + 8] + length);
      last = length;
      at += 12 + length;
    }
    ASSERT_EQ(at, memory.bytes.size()) << size;
    uLongf inflated_size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &inflated_size, stream.data(), stream.size()), Z_OK)
        << "data of " << size << " bytes, stream of " << stream.size();
    ASSERT_EQ(inflated_size, size);
    ASSERT_EQ(std::memcmp(data.data(), inflated.data(), size), 0);
    if (stream.size() > chunk && !ended[stream.size() % chunk]) {
      ended[stream.size() % chunk] = true;
      ++ends;
    }
  }
  EXPECT_EQ(ends, chunk) << "streams did not end at every offset of a chunk";
}

// Input after the end of the stream, which deflate refuses: the stream fails and the call
// returns, rather than asking deflate again for ever, and nothing more is written.
TEST(IdatStream, FailsWhenDeflateRefusesToGoOn) {
  Memory memory;
  png::IdatStream idat(memory, {6, Z_DEFAULT_STRATEGY});
  const unsigned char bytes[3] = {1, 2, 3};
  idat.add(bytes, sizeof bytes);
  idat.finish();
  ASSERT_FALSE(idat.failed());
  const std::size_t written = memory.bytes.size();
  idat.add(bytes, sizeof bytes);
  EXPECT_TRUE(idat.failed());
  idat.finish();
  EXPECT_EQ(memory.bytes.size(), written);
}

// Each filter type, on a top row and on rows below, undone by the tests' own reading of PNG
// scanlines into the same bytes.
TEST(RowFilter, IsUndoneByTheFormatsOwnReconstruction) {
  std::mt19937 random(3);
  constexpr std::size_t width = 40, height = 3;
  Bytes rows(width * height);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = std::uint8_t(i % 7 == 0 ? random() : 100 + i % width + random() % 3);
  }
  for (const png::FilterType type : png::filter_types) {
    SCOPED_TRACE(static_cast<int>(type));
    Bytes scanlines((1 + width) * height);
    for (std::size_t y = 0; y < height; ++y) {
      png::filter_row(type, &rows[y * width], y > 0 ? &rows[(y - 1) * width] : nullptr, width,
                      &scanlines[y * (1 + width)]);
    }
    const PngRows undone = png_rows(scanlines, width, height, 8);
    ASSERT_TRUE(undone.whole);
    EXPECT_EQ(undone.filters, Bytes(height, static_cast<std::uint8_t>(type)));
    EXPECT_EQ(undone.indices, rows);
  }
}

// The bits at the bytes' entropy, N log2 N - sum of n log2 n, in integers, against the same in
// doubles.
TEST(RowFilter, EntropyIsTheBitsTheCountsTake) {
  std::mt19937 random(5);
  for (const unsigned spread : {1u, 2u, 3u, 17u, 256u}) {
    for (const std::uint32_t total : {1u, 5u, 1000u, 262144u}) {
      png::ByteCounts counts{};
      for (std::uint32_t i = 0; i < total; ++i) ++counts[random() % spread];
      double expected = 0;
      for (const std::uint32_t n : counts) {
        if (n > 0) expected += n * std::log2(double(total) / n);
      }
      const double bits = double(png::entropy_bits(counts)) / 65536;
      EXPECT_NEAR(bits, expected, 1e-4 * expected + 0.01) << spread << " values, " << total;
    }
  }
}

}  // namespace
