// The smallest mode's own deflate, read back by zlib's inflate, and the Huffman code lengths it
// writes its blocks with.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "png/huffman_lengths.hpp"
#include "png/optimal_deflate.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// zlib's inflate of the whole stream, a block at a time, which must end where the stream does.
struct Inflated {
  Bytes bytes;
  unsigned blocks;
};
Inflated inflate_blocks(const Bytes& stream, std::size_t expected) {
  Inflated result{Bytes(expected + 1), 0};
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = result.bytes.data();
  z.avail_out = static_cast<uInt>(result.bytes.size());
  // Z_BLOCK returns at the end of the zlib header, then at the end of each block.
  int status = Z_OK;
  bool header = true;
  while (status == Z_OK) {
    status = inflate(&z, Z_BLOCK);
    if (status != Z_OK || (z.data_type & 128) == 0) continue;
    if (!header) ++result.blocks;
    header = false;
  }
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream";
  result.bytes.resize(z.total_out);
  inflateEnd(&z);
  return result;
}

Bytes inflated(const Bytes& stream, std::size_t expected) {
  return inflate_blocks(stream, expected).bytes;
}

Bytes random_bytes(std::size_t size, unsigned values, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() % values);
  return bytes;
}

// Rows of a drawn picture: runs of a few colours, each row like the one above with changes.
Bytes drawn_rows(std::size_t width, std::size_t height) {
  std::mt19937 random(7);
  Bytes bytes;
  Bytes row(width, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t from = random() % width, length = random() % 40;
    for (std::size_t x = from; x < std::min(width, from + length); ++x)
      row[x] = static_cast<unsigned char>(random() % 6);
    bytes.push_back(static_cast<unsigned char>(y % 5));  // a filter type byte
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

Bytes repeated(const std::string& text, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>(text[i % text.size()]);
  return bytes;
}

// A period of exactly the window: each byte's only match is the farthest a deflate may reach.
Bytes window_period() {
  Bytes bytes = random_bytes(32768, 256, 3);
  const Bytes again = bytes;
  bytes.insert(bytes.end(), again.begin(), again.end());
  bytes.insert(bytes.end(), again.begin(), again.begin() + 1000);
  return bytes;
}

struct Case {
  const char* name;
  Bytes data;
  std::size_t most = SIZE_MAX;  // where zlib's strongest level is no guide
};

std::vector<Case> cases() {
  return {
      {"empty", {}},
      {"one byte", {42}},
      {"two bytes", {1, 2}},
      {"three equal bytes", {9, 9, 9}},
      {"a run longer than the longest match", Bytes(1000, 0)},
      {"a run of 100000", Bytes(100000, 255)},
      {"text", repeated("Converting CAPTURE.GLT to CAPTURE.GIF\r\n", 5000)},
      {"every byte once",
       [] {
         Bytes b(256);
         std::iota(b.begin(), b.end(), 0);
         return b;
       }()},
      {"period of the window", window_period(), 32768 + 1000},  // matches 32768 back
      {"random bytes", random_bytes(70000, 256, 1)},
      {"four values", random_bytes(70000, 4, 2)},
      {"drawn rows", drawn_rows(320, 400)},
      {"narrow drawn rows", drawn_rows(8, 4000)},
  };
}

TEST(OptimalDeflate, InflatesToItsDataEveryRefinement) {
  for (const Case& c : cases()) {
    for (const unsigned passes : {1u, 5u}) {
      SCOPED_TRACE(std::string(c.name) + ", passes " + std::to_string(passes));
      const Bytes stream = png::optimal_zlib_stream(c.data.data(), c.data.size(), passes);
      EXPECT_EQ(inflated(stream, c.data.size()), c.data);
      // zlib's header says deflate, a window of 32 KB; the data's Adler-32 ends it (inflate
      // checks it).
      ASSERT_GE(stream.size(), 6u);
      EXPECT_EQ(stream[0], 0x78);
      EXPECT_EQ((stream[0] << 8 | stream[1]) % 31, 0);
    }
  }
}

// Where it matters: as small as zlib's strongest level on what compresses, and no more than a
// hundredth and a few codes above the data on what does not.
TEST(OptimalDeflate, IsNoLargerThanZlibsStrongestLevel) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Bytes stream = png::optimal_zlib_stream(c.data.data(), c.data.size(), 5);
    uLongf zlib_size = compressBound(static_cast<uLong>(c.data.size()));
    Bytes zlib(zlib_size);
    ASSERT_EQ(
        compress2(zlib.data(), &zlib_size, c.data.data(), static_cast<uLong>(c.data.size()), 9),
        Z_OK);
    if (zlib_size < c.data.size()) {
      EXPECT_LE(stream.size(), zlib_size);
    } else {
      EXPECT_LE(stream.size(), c.data.size() + c.data.size() / 100 + 300);
    }
    EXPECT_LE(stream.size(), c.most);
  }
}

Bytes joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Data of two unlike kinds is cut into blocks, each with a code of its own: no longer than the
// two kinds compressed apart.
TEST(OptimalDeflate, CutsUnlikePartsIntoBlocks) {
  const Bytes text = repeated("Converting CAPTURE.GLT to CAPTURE.GIF\r\n", 32000);
  const Bytes values = random_bytes(30000, 4, 5);
  const Bytes both = joined(text, values);
  const Bytes stream = png::optimal_zlib_stream(both.data(), both.size(), 5);
  EXPECT_EQ(inflated(stream, both.size()), both);
  EXPECT_GE(inflate_blocks(stream, both.size()).blocks, 2u);
  const std::size_t apart = png::optimal_zlib_stream(text.data(), text.size(), 5).size() +
                            png::optimal_zlib_stream(values.data(), values.size(), 5).size();
  EXPECT_LE(stream.size(), apart);
}

// Each pass parses again under the code of the one before: on drawn rows more passes make a
// shorter stream. No pass at all is taken as one.
TEST(OptimalDeflate, RefinesItsParse) {
  const Bytes rows = drawn_rows(320, 400);
  const Bytes once = png::optimal_zlib_stream(rows.data(), rows.size(), 1);
  EXPECT_LT(png::optimal_zlib_stream(rows.data(), rows.size(), 5).size(), once.size());
  EXPECT_EQ(png::optimal_zlib_stream(rows.data(), rows.size(), 0), once);
}

// Past its bound the costs could overflow: it makes no stream rather than a wrong one.
TEST(OptimalDeflate, MakesNoStreamOfLongerData) {
  const Bytes data(png::max_optimal_size + 1, 0);
  EXPECT_TRUE(png::optimal_zlib_stream(data.data(), data.size(), 1).empty());
  EXPECT_FALSE(png::optimal_zlib_stream(data.data(), data.size() - 1, 1).empty());
}

// Kraft's sum of 2^-length over the symbols used: 1 for a complete code.
double kraft(const std::vector<std::uint8_t>& lengths) {
  double sum = 0;
  for (const std::uint8_t l : lengths)
    if (l != 0) sum += 1.0 / double(1u << l);
  return sum;
}

std::uint64_t cost(const std::vector<std::uint32_t>& counts,
                   const std::vector<std::uint8_t>& lengths) {
  std::uint64_t bits = 0;
  for (std::size_t s = 0; s < counts.size(); ++s) bits += std::uint64_t{counts[s]} * lengths[s];
  return bits;
}

// The smallest cost of any code within `limit` bits, tried over every assignment of lengths
// (for a few symbols only).
std::uint64_t cheapest_by_trial(const std::vector<std::uint32_t>& counts, unsigned limit) {
  std::vector<std::uint8_t> lengths(counts.size(), 1);
  std::uint64_t best = UINT64_MAX;
  while (true) {
    if (kraft(lengths) <= 1.0) best = std::min(best, cost(counts, lengths));
    std::size_t i = 0;
    while (i < lengths.size() && lengths[i] == limit) lengths[i++] = 1;
    if (i == lengths.size()) return best;
    ++lengths[i];
  }
}

TEST(HuffmanLengths, AreTheCheapestCompleteCodeWithinTheLimit) {
  const std::vector<std::pair<std::vector<std::uint32_t>, unsigned>> table = {
      {{5, 9, 12, 13, 16, 45}, 15},
      {{1, 1, 2, 3, 5, 8, 13}, 3},  // Fibonacci weights: the unlimited code is 6 deep
      {{1, 1, 2, 3, 5, 8, 13}, 4},
      {{0, 7, 0, 7, 1}, 7},  // unused symbols get no code
      {{100, 1, 1, 1, 1, 1, 1}, 3},
      {{3, 3}, 7},
  };
  for (const auto& [counts, limit] : table) {
    SCOPED_TRACE(::testing::PrintToString(counts) + " within " + std::to_string(limit));
    const std::vector<std::uint8_t> lengths = png::huffman_lengths(counts, limit);
    for (std::size_t s = 0; s < counts.size(); ++s) {
      EXPECT_LE(lengths[s], limit);
      EXPECT_EQ(lengths[s] == 0, counts[s] == 0);
    }
    EXPECT_EQ(kraft(lengths), 1.0);
    std::vector<std::uint32_t> used;
    for (const std::uint32_t c : counts)
      if (c != 0) used.push_back(c);
    EXPECT_EQ(cost(counts, lengths), cheapest_by_trial(used, limit));
  }
}

TEST(HuffmanLengths, KeepDeflatesLimitOnSkewedCounts) {
  // 286 symbols whose counts double from one to the next as far as they can: the unlimited code
  // would be far deeper than 15 bits.
  std::vector<std::uint32_t> counts(286);
  for (std::size_t s = 0; s < counts.size(); ++s)
    counts[s] = 1u << std::min<std::size_t>(s / 9, 30);
  const std::vector<std::uint8_t> lengths = png::huffman_lengths(counts, 15);
  for (const std::uint8_t l : lengths) EXPECT_LE(l, 15);
  EXPECT_EQ(kraft(lengths), 1.0);
  EXPECT_EQ(png::huffman_lengths({0, 0, 4, 0}, 15), (std::vector<std::uint8_t>{0, 0, 1, 0}));
}

TEST(HuffmanLengths, CanonicalCodesFollowTheirLengths) {
  // The example of deflate's own description: lengths 3 3 3 3 3 2 4 4 give codes 010 011 100 101
  // 110 00 1110 1111, here with their bits reversed.
  const std::vector<std::uint16_t> codes = png::canonical_codes({3, 3, 3, 3, 3, 2, 4, 4});
  EXPECT_EQ(codes,
            (std::vector<std::uint16_t>{0b010, 0b110, 0b001, 0b101, 0b011, 0b00, 0b0111, 0b1111}));
}

}  // namespace
