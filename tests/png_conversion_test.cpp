// glt2png end to end: the compression each kind of picture gets, a picture converted again or cut
// short, and the smallest mode; each picture's chunks and scanlines as read here, its pixels as
// libpng decodes them, and pngcheck's verdict.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "png/optimal_deflate.hpp"
#include "png/row_filter.hpp"
#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/expected_pictures.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/capture_kinds.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// What libpng and pngcheck make of the picture.
void expect_decoders_read(const TempFolder& folder, const std::string& name,
                          const fixture::CaptureImage& image) {
  if (!independent_decoders()) return;
  const Bytes png = folder.read(name);
  expect_shows(decode_png(png), image, "libpng");
  const DecodedPicture indices = decode_png_indices(png);
  EXPECT_TRUE(indices.rgb == indices_of(image)) << "libpng sees other colour indices";
  EXPECT_EQ(pngcheck_report(folder / name), "");
}

// The zlib stream that the IDAT chunks hold, joined.
Bytes idat_stream(const PngParts& parts) {
  Bytes stream;
  for (const PngChunk& chunk : parts.chunks) {
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
  }
  return stream;
}

// zlib's own stream of `data` at those settings.
Bytes zlib_stream(const Bytes& data, int level, int strategy, int memory_level) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15, memory_level, strategy), Z_OK);
  Bytes out(deflateBound(&stream, data.size()));
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Which of zlib's settings the file's stream is, exactly: "LEVEL STRATEGY", or "unknown". With
// the memory level when it is not zlib's usual 8.
std::string zlib_settings(const PngParts& parts) {
  const Bytes stream = idat_stream(parts);
  // Stored blocks' lengths follow deflate's calls, not its settings: level class 0 and a first
  // block of type 00, no longer than the data and the blocks' framing, says level 0.
  if (stream.size() > 2 && stream[1] >> 6 == 0 && (stream[2] >> 1 & 3) == 0 &&
      stream.size() <= parts.scanlines.size() + 6 + 5 * (parts.scanlines.size() / 1024 + 1))
    return "0 default";
  const struct {
    int strategy;
    const char* name;
  } strategies[] = {{Z_DEFAULT_STRATEGY, "default"}, {Z_FILTERED, "filtered"}, {Z_RLE, "rle"}};
  for (const int memory_level : {8, 9}) {
    for (const int level : {6, 1, 2, 3, 4, 5, 7, 8, 9}) {  // run-length matching is alike at all
      for (const auto& strategy : strategies) {
        if (zlib_stream(parts.scanlines, level, strategy.strategy, memory_level) != stream)
          continue;
        return std::to_string(level) + " " + strategy.name + (memory_level == 8 ? "" : " memory 9");
      }
    }
  }
  return "unknown";
}

// The filter type of every row, or -1 when they differ.
int the_filter(const PngRows& rows) {
  if (rows.filters.empty()) return -1;
  const int first = rows.filters.front();
  return std::all_of(rows.filters.begin(), rows.filters.end(), [&](int f) { return f == first; })
             ? first
             : -1;
}

// The compression follows the picture: each setting worth trying compresses a sample of the
// rows, and the shortest wins, checked on the whole picture against the plain stream (no filter,
// level 6). The pairs of equal pixels sit where exactly half the pixels repeat the one on their
// left, where run-length matching is no longer tried. The stream must be zlib's own at the
// settings named, byte for byte.
TEST(PngConversion, CompressionFollowsThePicture) {
  using R = std::mt19937;
  const struct {
    CaptureCase capture;
    const char* settings;
    int filter;
  } cases[] = {
      {{"noise of 4 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 4); }},
       "0 default",
       0},
      {{"noise of 16 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 16); }},
       "0 default",
       0},
      {{"noise of 17 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 17); }},
       "6 default",
       0},
      {{"photo-like: a ramp of 200 colours with noise", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R& r) { return std::uint8_t((x + y) % 200 + r() % 8); }},
       "6 rle",
       3},
      {{"drawn in 200 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 8 + y) % 200); }},
       "6 default",
       2},
      {{"drawn in 4 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 4 + y / 4) % 4); }},
       "6 default",
       0},
      {{"pairs of equal pixels, random colours", fixture::chained_mode, 40,
        [](unsigned x, unsigned y, R&) {
          return std::uint8_t((x / 2 * 2654435761u + y * 40503u) >> 13);
        }},
       "6 default",
       2},
      {{"pairs of equal pixels, smooth shades with noise", fixture::chained_mode, 40,
        [](unsigned x, unsigned y, R&) {
          const unsigned pair = x / 2 * 2;
          return std::uint8_t(128 + 60 * std::sin(pair / 30.0) * std::cos(y / 40.0) +
                              (pair * 2654435761u + y * 40503u) % 5);
        }},
       "6 default",
       2},
      {{"pairs of equal pixels, a ramp with noise", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) {
          const unsigned pair = x / 2;
          return std::uint8_t((pair * 2 + y) % 200 + (pair * 2654435761u + y * 40503u) % 8);
        }},
       "6 default",
       2},
      {{"noise of 256 colours", fixture::text_mode, 40, nullptr, true}, "0 default", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capture.label);
    const fixture::CaptureImage image = build(c.capture);
    TempFolder folder;
    folder.write("A.GLT", image.file_bytes());
    run_program(png_program.path, {"A"}, folder.path());
    const Bytes png = folder.read("A.PNG");
    const PngParts parts = png_parts(png);
    const PngRows rows = expect_png_of(png, image);
    EXPECT_EQ(zlib_settings(parts), c.settings);
    EXPECT_EQ(the_filter(rows), c.filter);
  }
}

// The bytes of the plain file of a picture: 8 bits a pixel, no filter, zlib at level 6, in
// IDAT chunks of 32768 bytes, as glt2png wrote every picture before it chose its compression.
std::size_t plain_file_size(const fixture::CaptureImage& image) {
  const Bytes indices = indices_of(image);
  Bytes scanlines;
  for (std::size_t y = 0; y < image.height(); ++y) {
    scanlines.push_back(0);
    scanlines.insert(scanlines.end(), indices.begin() + y * image.width(),
                     indices.begin() + (y + 1) * image.width());
  }
  const std::size_t stream = zlib_stream(scanlines, 6, Z_DEFAULT_STRATEGY, 8).size();
  const std::size_t palette = 3 * (highest_index(image) + 1);
  return 8 + (12 + 13) + (12 + palette) + 12 * ((stream + 32767) / 32768) + stream + 12;
}

// Every kind of capture the benchmark runs over: the picture read back by our own reading of
// the scanlines and by libpng, pngcheck silent, and the file no larger than the plain file nor
// than glt2gif's picture of the same capture.
TEST(PngConversion, EveryKindIsNoLargerThanThePlainFileOrTheGif) {
  for (const fixture::CaptureKind& kind : fixture::capture_kinds()) {
    SCOPED_TRACE(kind.name);
    const fixture::CaptureImage image = kind.make();
    TempFolder folder;
    folder.write("A.GLT", image.file_bytes());
    EXPECT_EQ(run_program(png_program.path, {"A"}, folder.path()).status, 0);
    EXPECT_EQ(run_program(gif_program.path, {"A"}, folder.path()).status, 0);
    const Bytes png = folder.read("A.PNG");
    expect_png_of(png, image);
    expect_decoders_read(folder, "A.PNG", image);
    EXPECT_LE(png.size(), plain_file_size(image)) << kind.what;
    EXPECT_LE(png.size(), folder.read("A.GIF").size()) << kind.what;
  }
}

TEST(PngConversion, ConvertingAgainReplacesTheEarlierPicture) {
  TempFolder folder;
  fixture::CaptureImage image = build(capture_cases()[0]);
  folder.write("A.GLT", image.file_bytes());
  run_program(png_program.path, {"A.GLT"}, folder.path());
  image.colours[0] ^= 1;
  folder.write("A.GLT", image.file_bytes());
  run_program(png_program.path, {"A.GLT"}, folder.path());
  expect_png_of(folder.read("A.PNG"), image);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", "A.PNG"}));
}

TEST(PngConversion, TruncatedCaptureKeepsWhatItHolds) {
  TempFolder folder;
  const fixture::CaptureImage image = build(capture_cases()[0]);
  Bytes bytes = image.file_bytes();
  bytes.resize(833 + 40000);  // the colour table and part of plane 0
  folder.write("CUT.GLT", bytes);
  fixture::CaptureImage expected = image;
  std::fill(expected.planes.begin() + 40000, expected.planes.end(), 0);
  run_program(png_program.path, {"CUT"}, folder.path());
  expect_png_of(folder.read("CUT.PNG"), expected);
}

// glt2png --smallest over one capture: its console text after the banner. On POSIX systems it
// runs on a pseudo-terminal, where the progress shows its percentages.
#ifdef _WIN32
constexpr bool on_pseudo_terminal = false;
#else
constexpr bool on_pseudo_terminal = true;
#endif
std::string convert_smallest(const TempFolder& folder, const std::string& capture) {
  RunOptions options;
  options.output_terminal = on_pseudo_terminal;
  const RunResult run =
      run_program(png_program.path, {"--smallest", capture}, folder.path(), options);
  EXPECT_EQ(run.status, 0);
  const std::string shown_banner =
      on_pseudo_terminal ? on_terminal(banner(png_program)) : banner(png_program);
  return run.out.substr(std::min(run.out.size(), shown_banner.size()));
}

// The same indices, colours, depth and palette as the usual picture, one IDAT chunk, never a byte
// more, and the same lines on the console: the progress counts the rows once, however many times
// the search compresses them.
TEST(PngSmallest, IsNeverLargerThanTheUsualPictureAndShowsTheSame) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    TempFolder usual, smallest;
    usual.write("A.GLT", image.file_bytes());
    smallest.write("A.GLT", image.file_bytes());
    EXPECT_EQ(run_program(png_program.path, {"A"}, usual.path()).status, 0);
    const std::string opening =
        lines({"Converting " + smallest / "A.GLT", "to " + smallest / "A.PNG"});
    EXPECT_EQ(convert_smallest(smallest, "A.GLT"),
              on_pseudo_terminal ? on_terminal(opening) + compression_progress(image.height())
                                 : opening + final_progress());
    const Bytes png = smallest.read("A.PNG");
    expect_png_of(png, image);
    EXPECT_LE(png.size(), usual.read("A.PNG").size());
    const PngParts parts = png_parts(png);
    EXPECT_EQ(std::count_if(parts.chunks.begin(), parts.chunks.end(),
                            [](const PngChunk& chunk) { return chunk.type == "IDAT"; }),
              1);
    expect_decoders_read(smallest, "A.PNG", image);
  }
}

Bytes libdeflate_stream(const Bytes& data, int level) {
  libdeflate_compressor* const compressor = libdeflate_alloc_compressor(level);
  Bytes stream(libdeflate_zlib_compress_bound(compressor, data.size()));
  stream.resize(
      libdeflate_zlib_compress(compressor, data.data(), data.size(), stream.data(), stream.size()));
  libdeflate_free_compressor(compressor);
  return stream;
}

// The scanlines of 8-bit rows, each row behind its filter type.
Bytes filtered(const Bytes& indices, unsigned width, const std::vector<png::FilterType>& types) {
  Bytes scanlines((1 + width) * types.size());
  for (std::size_t y = 0; y < types.size(); ++y) {
    png::filter_row(types[y], &indices[y * width], y > 0 ? &indices[(y - 1) * width] : nullptr,
                    width, &scanlines[y * (1 + width)]);
  }
  return scanlines;
}

// Each row's type of lowest entropy; of equals, the lower type or the higher.
std::vector<png::FilterType> lowest_entropy_rows(const Bytes& indices, unsigned width,
                                                 unsigned height, bool higher) {
  std::vector<png::FilterType> types(height);
  Bytes scanline(1 + width);
  for (unsigned y = 0; y < height; ++y) {
    std::uint64_t lowest = UINT64_MAX;
    for (const png::FilterType type : png::filter_types) {
      png::filter_row(type, &indices[y * width], y > 0 ? &indices[(y - 1) * width] : nullptr, width,
                      scanline.data());
      png::ByteCounts counts{};
      for (std::size_t i = 1; i < scanline.size(); ++i) ++counts[scanline[i]];
      const std::uint64_t bits = png::entropy_bits(counts);
      if (bits < lowest || (higher && bits == lowest)) lowest = bits, types[y] = type;
    }
  }
  return types;
}

// Whether fewer than half the pixels repeat the one on their left.
bool smooth(const Bytes& indices, unsigned width) {
  std::size_t repeats = 0;
  for (std::size_t i = 0; i < indices.size(); ++i)
    repeats += i % width != 0 && indices[i] == indices[i - 1];
  return 2 * repeats < indices.size();
}

// The smallest mode's stream is the shortest of the usual picture's stream and of a whole search,
// made here with libdeflate, zlib and the own deflate: seven filter choices (each type for every
// row, then each row's lowest entropy type, the lower and the higher of equals); on a smooth
// picture each through libdeflate's level 12 and then zlib's level 9 at memory level 9 with
// Huffman codes alone and with run-length matching alone; on a drawn one each through
// libdeflate's level 10 and zlib's run-length matching, then the choice with the shortest level
// 10 stream through libdeflate's level 12 and the own deflate; of equals, the first in that
// order, byte for byte. Every choice is tried here, so the mode's ranking, which spares the
// choices far behind, must lose nothing. On 8-bit pictures of the benchmark's kinds, where ties
// between rows' types change the bytes, drawn and smooth.
TEST(PngSmallest, IsTheShortestStreamOfItsSearchTheFirstOfEquals) {
  std::vector<std::pair<std::string, fixture::CaptureImage>> pictures;
  for (const fixture::CaptureKind& kind : fixture::capture_kinds()) {
    for (const char* name : {"LOGO13", "DITHER32", "BLOCKY", "PHOTO13"}) {
      if (kind.name == std::string(name)) pictures.emplace_back(name, kind.make());
    }
  }
  pictures.emplace_back(
      "a ramp of 32 colours with noise",
      build({"", fixture::chained_mode, 40, [](unsigned x, unsigned y, std::mt19937& r) {
               return std::uint8_t(((x + y) / 4 + r() % 5) % 32);
             }}));
  for (const auto& [name, image] : pictures) {
    SCOPED_TRACE(name);
    ASSERT_EQ(expected_depth(image), 8u);
    TempFolder folder;
    folder.write("A.GLT", image.file_bytes());
    run_program(png_program.path, {"A"}, folder.path());
    Bytes shortest = idat_stream(png_parts(folder.read("A.PNG")));
    convert_smallest(folder, "A.GLT");
    const Bytes stream = idat_stream(png_parts(folder.read("A.PNG")));
    const Bytes indices = indices_of(image);
    const bool is_smooth = smooth(indices, image.width());
    auto keep = [&](Bytes candidate) {
      if (candidate.size() < shortest.size()) shortest = std::move(candidate);
    };
    std::vector<std::vector<png::FilterType>> choices;
    for (const png::FilterType type : png::filter_types) choices.emplace_back(image.height(), type);
    choices.push_back(lowest_entropy_rows(indices, image.width(), image.height(), false));
    choices.push_back(lowest_entropy_rows(indices, image.width(), image.height(), true));
    Bytes picked;  // a drawn picture's choice with the shortest level 10 stream
    std::size_t picked_length = SIZE_MAX;
    for (const auto& types : choices) {
      const Bytes scanlines = filtered(indices, image.width(), types);
      const Bytes searched = libdeflate_stream(scanlines, is_smooth ? 12 : 10);
      if (searched.size() < picked_length) picked = scanlines, picked_length = searched.size();
      keep(searched);
      if (is_smooth) keep(zlib_stream(scanlines, 9, Z_HUFFMAN_ONLY, 9));
      keep(zlib_stream(scanlines, 9, Z_RLE, 9));
    }
    if (!is_smooth) {
      keep(libdeflate_stream(picked, 12));
      keep(png::optimal_zlib_stream(picked.data(), picked.size(), 5));
    }
    EXPECT_EQ(stream.size(), shortest.size());
    EXPECT_TRUE(stream == shortest) << "another stream of the same length";
  }
}

}  // namespace
