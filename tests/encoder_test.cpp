// The encoders on bytes in memory, over every capture of the fixture table: each capture read by
// the reader, each picture written to a sink in memory and checked against the format's
// expectation and an independent decoder. No file, no child process.
#include <gtest/gtest.h>

#include <vector>

#include "bmp/bmp_writer.hpp"
#include "capture/read_capture.hpp"
#include "gif/gif_writer.hpp"
#include "png/png_writer.hpp"
#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/expected_pictures.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

struct MemorySink final : platform::ByteSink {
  Bytes bytes;
  void write(const unsigned char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
};

// Counts the rows an encoder reports, in order.
struct RowsSeen final : platform::Progress {
  std::vector<unsigned> rows;
  void row_done(unsigned y) override { rows.push_back(y); }
};

using Encoder = bool (*)(const capture::Picture&, const capture::Colours&, platform::ByteSink&,
                         platform::Progress&);

// The capture's picture through `encode`, with every row reported once, top down.
Bytes encoded(Encoder encode, const fixture::CaptureImage& image) {
  const Bytes file = image.file_bytes();
  const capture::Capture found = capture::read_capture(file);
  EXPECT_EQ(found.verdict, capture::Verdict::picture);
  MemorySink sink;
  RowsSeen progress;
  EXPECT_TRUE(encode(found.picture(), found.colours, sink, progress));
  std::vector<unsigned> every_row(image.height());
  for (unsigned y = 0; y < every_row.size(); ++y) every_row[y] = y;
  EXPECT_EQ(progress.rows, every_row) << "the rows reported";
  return sink.bytes;
}

TEST(Encoders, WriteEveryCaptureInMemory) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    const Bytes gif = encoded(gif::write_gif, image);
    EXPECT_TRUE(gif == expected_gif(image)) << "the GIF bytes differ";
    EXPECT_TRUE(encoded(bmp::write_bmp, image) == expected_bmp(image)) << "the BMP bytes differ";
    const Bytes png = encoded(png::write_png, image);
    const Bytes smallest = encoded(png::write_smallest_png, image);
    expect_png_of(png, image);
    expect_png_of(smallest, image);
    EXPECT_LE(smallest.size(), png.size());
    if (!independent_decoders()) continue;
    expect_shows(decode_gif(gif), image, "giflib");
    expect_shows(decode_png(png), image, "libpng");
    expect_shows(decode_png(smallest), image, "libpng");
  }
}

}  // namespace
