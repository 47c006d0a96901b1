// The LZW encoder against a plain, slow encoder that scans its string table, and against giflib.
#include "gif/lzw_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <tuple>

#include "tests/support/decoders.hpp"
#include "tests/support/gif_file.hpp"
#include "tests/support/scan_encoder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::ScanEncoder;

struct MemorySink : platform::ByteSink {
  Bytes bytes;
  void write(const unsigned char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
};

Bytes encode(const Bytes& pixels) {
  MemorySink sink;
  gif::LzwEncoder encoder(sink);
  encoder.start();
  encoder.add(pixels.data(), pixels.size());
  encoder.finish();
  return sink.bytes;
}

// The code stream in a whole GIF for giflib: width x height, a grey colour table.
Bytes gif_around(const Bytes& data, unsigned width, unsigned height) {
  std::array<std::uint8_t, 768> greys;
  for (unsigned i = 0; i < greys.size(); ++i) greys[i] = static_cast<std::uint8_t>(i / 3);
  return testing_support::gif_file(width, height, greys, data);
}

struct Picture {
  const char* name;
  unsigned width, height;
  std::function<std::uint8_t(unsigned x, unsigned y, std::mt19937& random)> pixel;
};

Bytes pixels_of(const Picture& picture) {
  std::mt19937 random(picture.width * 7919 + picture.height);
  Bytes pixels;
  for (unsigned y = 0; y < picture.height; ++y) {
    for (unsigned x = 0; x < picture.width; ++x) pixels.push_back(picture.pixel(x, y, random));
  }
  return pixels;
}

const Picture pictures[] = {
    {"flat", 320, 204, [](unsigned, unsigned, std::mt19937&) { return std::uint8_t{7}; }},
    {"noise256", 320, 204, [](unsigned, unsigned, std::mt19937& r) { return std::uint8_t(r()); }},
    {"noise4", 320, 819, [](unsigned, unsigned, std::mt19937& r) { return std::uint8_t(r() % 4); }},
    {"gradient", 320, 204,
     [](unsigned x, unsigned y, std::mt19937&) { return std::uint8_t(x + y); }},
    {"stripes", 2040, 128, [](unsigned x, unsigned, std::mt19937&) { return std::uint8_t(x / 3); }},
    {"tallest", 8, 32768,
     [](unsigned x, unsigned y, std::mt19937&) { return std::uint8_t(y % 7 + x / 4); }},
    {"photo-like", 320, 204,
     [](unsigned x, unsigned y, std::mt19937& r) {
       return std::uint8_t((x * x / 97 + y * 3) / 4 + r() % 3);
     }},
    {"one pixel", 1, 1, [](unsigned, unsigned, std::mt19937&) { return std::uint8_t{255}; }},
    {"zeros and 255", 64, 64,
     [](unsigned, unsigned, std::mt19937& r) { return std::uint8_t(r() % 2 ? 255 : 0); }},
};

TEST(LzwEncoder, WritesWhatTheTableScanWritesAndGiflibDecodesIt) {
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const Bytes pixels = pixels_of(picture);
    const Bytes data = encode(pixels);
    EXPECT_EQ(data, ScanEncoder().encode(pixels));
    if (!testing_support::independent_decoders()) continue;
    const auto decoded =
        testing_support::decode_gif_indices(gif_around(data, picture.width, picture.height));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.rgb, pixels);
  }
}

TEST(LzwEncoder, SubBlocksCarry254BytesAndOneEmptyBlockEndsThem) {
  const Bytes data = encode(pixels_of(pictures[1]));
  std::size_t at = 0;
  while (data.at(at) == 254) at += 255;
  ASSERT_LT(at, data.size());
  const std::size_t last = data[at];
  EXPECT_GT(last, 0u);
  EXPECT_EQ(at + 1 + last + 1, data.size());
  EXPECT_EQ(data.back(), 0);
  EXPECT_EQ(data[0], 254);
  EXPECT_EQ(data[1], 0x00) << "clear code 256 first: low byte 0";
  EXPECT_EQ(data[2] & 1, 1) << "and its ninth bit";
}

TEST(LzwEncoder, DiffersFromTheScanOnNoInputOfManyVariedOnes) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    const unsigned colours = 1 + random() % (round % 3 == 0 ? 256 : 6);
    const unsigned run = 1 + random() % 20;
    Bytes pixels(1 + random() % 40000);
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (i % run == 0) value = static_cast<std::uint8_t>(random() % colours);
      pixels[i] = value;
    }
    ASSERT_EQ(encode(pixels), ScanEncoder().encode(pixels)) << "round " << round;
  }
}

// Fed row by row, as the GIF writer feeds it: bands of drawn rows (runs of 50) and of noise rows,
// so that the encoder goes both ways and, once half the rows have been noise, starts looking up
// two-pixel strings directly at a clear code in the middle of the picture. Both kinds
// have the same four colours, so that strings the one enters the other finds. The stream is the
// scan's all the same, and giflib reads the pixels back.
TEST(LzwEncoder, BandsWithAndWithoutRunsFedRowByRowWriteTheScansStream) {
  constexpr unsigned width = 320, height = 400;
  for (const unsigned band : {3u, 40u, 200u}) {
    for (const bool noise_first : {false, true}) {
      SCOPED_TRACE(testing::Message() << "band " << band << (noise_first ? ", noise first" : ""));
      std::mt19937 random(band);
      Bytes pixels;
      for (unsigned y = 0; y < height; ++y) {
        const bool noise = (y / band % 2 == 0) == noise_first;
        for (unsigned x = 0; x < width; ++x)
          pixels.push_back(static_cast<std::uint8_t>(noise ? random() % 4 : (x / 50 + y) % 4));
      }
      MemorySink sink;
      gif::LzwEncoder encoder(sink);
      encoder.start();
      for (unsigned y = 0; y < height; ++y) encoder.add(&pixels[y * width], width);
      encoder.finish();
      EXPECT_EQ(sink.bytes, ScanEncoder().encode(pixels));
      if (!testing_support::independent_decoders()) continue;
      const auto decoded =
          testing_support::decode_gif_indices(gif_around(sink.bytes, width, height));
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_EQ(decoded.rgb, pixels);
    }
  }
}

// The first picture's stream ends inside a byte, so an encoder that kept its pending bits or
// its table would start the second one wrong.
TEST(LzwEncoder, StartsAfreshForEveryPicture) {
  MemorySink sink;
  gif::LzwEncoder encoder(sink);
  const Bytes first = pixels_of(pictures[3]), second = pixels_of(pictures[1]);
  ScanEncoder first_scan;
  first_scan.encode(first);
  ASSERT_TRUE(first_scan.final_byte_was_partial);
  for (const Bytes* pixels : {&first, &second}) {
    sink.bytes.clear();
    encoder.start();
    encoder.add(pixels->data(), pixels->size());
    encoder.finish();
    EXPECT_EQ(sink.bytes, ScanEncoder().encode(*pixels));
  }
}

// An encoder left half-way, as a failed conversion leaves it, must not leave strings behind for
// the next.
TEST(LzwEncoder, ANewEncoderKnowsNothingOfAnAbandonedOne) {
  const Bytes first = pixels_of(pictures[6]), second = pixels_of(pictures[3]);
  {
    MemorySink sink;
    gif::LzwEncoder abandoned(sink);
    abandoned.start();
    abandoned.add(first.data(), first.size() / 3);
  }
  EXPECT_EQ(encode(second), ScanEncoder().encode(second));
}

// Code streams whose data is a whole number of 254-byte blocks, ended both ways: by a code's
// last byte, and by the partial byte Finish appends.
TEST(LzwEncoder, DataOfWholeBlocksEndsWithOneZeroByte) {
  std::mt19937 random(99);
  Bytes noise(20000);
  for (auto& p : noise) p = static_cast<std::uint8_t>(random());
  bool found[2] = {false, false};
  for (std::size_t length = 1; length <= noise.size() && !(found[0] && found[1]); ++length) {
    const Bytes pixels(noise.begin(), noise.begin() + length);
    ScanEncoder scan;
    const Bytes expected = scan.encode(pixels);
    if ((expected.size() - 1) % 255 != 0 || found[scan.final_byte_was_partial]) continue;
    found[scan.final_byte_was_partial] = true;
    const Bytes data = encode(pixels);
    EXPECT_EQ(data, expected) << length;
    EXPECT_EQ(data[data.size() - 256], 254);
    EXPECT_EQ(data.back(), 0);
    if (!testing_support::independent_decoders()) continue;
    const auto decoded = testing_support::decode_gif_indices(gif_around(data, length, 1));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.rgb, pixels);
  }
  EXPECT_TRUE(found[0] && found[1]);
}

// The end code goes out at the old width when the table has just reached 2^w entries; a decoder
// that widens first reads one bit more, from the final byte's unused bits. An end code written
// one bit wider changes the bytes only where the ending falls on a byte boundary (its extra bit is
// 0), and from the second table cycle on giflib decodes it too: so the bytes are compared with the
// scan's at every width of every cycle. Each cycle after a clear code holds the same codes at the
// same widths, 43255 bits, 7 mod 8, so a width's ending moves to another bit position in each
// cycle: inside a byte throughout the first cycle, and on a byte boundary once within the next
// three.
TEST(LzwEncoder, EndCodeAtTheOldWidthStillDecodes) {
  std::mt19937 random(5);
  ScanEncoder growing;
  growing.start();
  Bytes pixels;
  unsigned cycle = 0, checked_width = 0;
  std::set<std::tuple<bool, unsigned, bool>> endings;  // after a clear code, width, partial byte
  while (endings.size() < 9 && pixels.size() < 100000) {
    pixels.push_back(static_cast<std::uint8_t>(random()));
    const unsigned width_before = growing.width();
    growing.add(pixels.back());
    if (growing.width() < width_before) ++cycle, checked_width = 0;  // a clear code went out
    if (!growing.table_full() || growing.width() == checked_width) continue;
    checked_width = growing.width();
    ScanEncoder ending = growing;
    ending.finish();
    endings.insert({cycle > 0, growing.width(), ending.final_byte_was_partial});
    const Bytes data = encode(pixels);
    EXPECT_EQ(data, ending.bytes()) << "cycle " << cycle << ", width " << growing.width();
    if (!testing_support::independent_decoders()) continue;
    const auto decoded = testing_support::decode_gif_indices(gif_around(data, pixels.size(), 1));
    ASSERT_TRUE(decoded.ok) << decoded.error << " at " << pixels.size();
    EXPECT_EQ(decoded.rgb, pixels);
  }
  const std::set<std::tuple<bool, unsigned, bool>> every = {
      {false, 9, true}, {false, 10, true}, {false, 11, true},  // the first cycle
      {true, 9, true},  {true, 10, true},  {true, 11, true},
      {true, 9, false}, {true, 10, false}, {true, 11, false}};
  EXPECT_EQ(endings, every);
}

// Each encoder has its own string table: two fed by turns, row by row, each write what it
// would write alone. Runs that cross the rows test the run lookup's memory of the last pixel.
TEST(LzwEncoder, TwoEncodersFedByTurnsEachWriteTheirOwnStream) {
  const Bytes first = pixels_of(pictures[6]), second = pixels_of(pictures[4]);
  MemorySink first_sink, second_sink;
  gif::LzwEncoder one(first_sink), other(second_sink);
  one.start();
  other.start();
  const std::size_t row = 97;  // no divisor of either width
  for (std::size_t at = 0; at < std::max(first.size(), second.size()); at += row) {
    if (at < first.size()) one.add(first.data() + at, std::min(row, first.size() - at));
    if (at < second.size()) other.add(second.data() + at, std::min(row, second.size() - at));
  }
  one.finish();
  other.finish();
  EXPECT_EQ(first_sink.bytes, ScanEncoder().encode(first));
  EXPECT_EQ(second_sink.bytes, ScanEncoder().encode(second));
}

// Long runs, runs of one pixel between them and runs through many clear codes: the strings a
// run makes are found without the hash, and must give the codes a scan gives.
TEST(LzwEncoder, RunsOfEveryLengthGiveTheScansCodes) {
  std::mt19937 random(31);
  for (int round = 0; round < 40; ++round) {
    Bytes pixels;
    while (pixels.size() < 60000) {
      const unsigned length = round % 2 ? 1 + random() % 3 : 1 + random() % (round * 400 + 2);
      pixels.insert(pixels.end(), length, static_cast<std::uint8_t>(random() % (round % 5 + 2)));
    }
    ASSERT_EQ(encode(pixels), ScanEncoder().encode(pixels)) << "round " << round;
  }
}

// A shade of 32 that grows to the right and down, in a 4x4 ordered dither: pixels that repeat
// their left neighbour or the one before it.
std::uint8_t dithered(unsigned x, unsigned y) {
  static const std::uint8_t bayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return std::uint8_t(((x + y) * 31 * 16 / 523 + bayer[y % 4][x % 4]) / 16 % 32);
}

// Pictures fed row by row, as the GIF writer feeds them, where the way that follows a run at once
// could go wrong: a run of one value through several clear codes, runs that begin while the
// string matched is not of their value alone, runs longer than the longest string of their value,
// runs that go on across rows and end at every offset of a row and of 8 pixels, and runs whose
// strings the way without runs entered first (rows of noise of the same two colours above); and
// dithers, whose pixels repeat the byte before the last, also with rows of noise between them that
// take the table through clear codes the other way.
const Picture run_pictures[] = {
    {"runs through clear codes", 400, 300,
     [](unsigned x, unsigned y, std::mt19937& r) {
       return std::uint8_t((y * 400 + x) % 350 < 50 ? r() : 9 + (y * 400 + x) / 350 % 60);
     }},
    {"runs of every value through clear codes", 320, 400,
     [](unsigned x, unsigned y, std::mt19937&) {
       return std::uint8_t((x / 7 * 31 + y / 3 * 17) % 256);
     }},
    {"a pixel before each run", 320, 204,
     [](unsigned x, unsigned y, std::mt19937&) {
       const unsigned period = 3 + y % 29;
       return std::uint8_t(x % period == 0 ? 1 : 2 + y % 3);
     }},
    {"runs past the longest", 317, 120,
     [](unsigned x, unsigned y, std::mt19937&) {
       return std::uint8_t((x + 317 * y) / (1 + (x + y) % 97) % 3);
     }},
    {"runs across rows, ending anywhere", 37, 900,
     [](unsigned x, unsigned y, std::mt19937& r) {
       const unsigned at = y * 37 + x;
       return std::uint8_t(at / (1 + at % 23) % 2 == 0 ? r() % 2 : 5);
     }},
    {"an ordered dither", 320, 300,
     [](unsigned x, unsigned y, std::mt19937&) { return dithered(x, y); }},
    {"dithered rows between rows of noise", 320, 600,
     [](unsigned x, unsigned y, std::mt19937& r) {
       return std::uint8_t(dithered(x, y) + (y % 4 == 0 ? r() % 4 : y % 8 == 2 ? r() : 0));
     }},
    {"noise first, then runs of its colours", 320, 240,
     [](unsigned x, unsigned y, std::mt19937& r) {
       if (y < 60) return std::uint8_t(r() % 2);
       return std::uint8_t((x / (1 + y % 41)) % 2);
     }},
};

TEST(LzwEncoder, RunsFollowedAtOnceGiveTheScansCodes) {
  for (const Picture& picture : run_pictures) {
    SCOPED_TRACE(picture.name);
    const Bytes pixels = pixels_of(picture);
    MemorySink sink;
    gif::LzwEncoder encoder(sink);
    encoder.start();
    for (unsigned y = 0; y < picture.height; ++y)
      encoder.add(&pixels[std::size_t{y} * picture.width], picture.width);
    encoder.finish();
    EXPECT_EQ(sink.bytes, ScanEncoder().encode(pixels));
    if (!testing_support::independent_decoders()) continue;
    const auto decoded =
        testing_support::decode_gif_indices(gif_around(sink.bytes, picture.width, picture.height));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.rgb, pixels);
  }
}

}  // namespace
