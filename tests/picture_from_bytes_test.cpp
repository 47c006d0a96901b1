/*
 * Checks the conversion of a capture held in memory into a picture of colour indices and RGB
 * bytes, or into a reason for refusing it. Captures are built by the fixture, then cut, lengthened
 * or given another header, and their bytes go through the one call under test. Accepted ones are
 * compared in size, layout, pixels and colours with values worked out from the fixture image.
 * Refused ones must give the expected reason and no pixels.
 */
#include "capture/picture_from_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "capture/capture_file.hpp"
#include "tests/support/captures.hpp"

namespace {

using capture::Refusal;
using testing_support::build;
using testing_support::capture_cases;
using testing_support::indices_of;

// The length comes from the picture's own geometry, so this is only for a picture that was not
// refused: a refused one has null indices. Widening the width first makes the product a size_t.
std::vector<std::uint8_t> indices(const capture::MemoryPicture& picture) {
  const capture::Geometry size = picture.shape.geometry;
  const std::uint8_t* start = picture.indices.get();
  return {start, start + std::size_t{size.width} * size.height};
}

// The product is cut to eight bits: 63 gives 252, while 64 gives 256 and wraps to 0.
std::vector<std::uint8_t> scaled(const std::array<std::uint8_t, 768>& colours) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t component : colours) rgb.push_back(static_cast<std::uint8_t>(component * 4));
  return rgb;
}

void expect_picture_of(const std::vector<std::uint8_t>& bytes, const fixture::CaptureImage& image,
                       const std::string& label) {
  const capture::MemoryPicture picture = capture::picture_from_bytes(bytes);
  // A refusal ends this helper before the null indices are read; the caller's loop still goes on
  // to its next case.
  ASSERT_EQ(picture.refusal, Refusal::none) << label;
  EXPECT_EQ(picture.shape.geometry.width, image.width()) << label;
  EXPECT_EQ(picture.shape.geometry.height, image.height()) << label;
  EXPECT_EQ(picture.shape.layout == capture::Layout::chained, image.chained()) << label;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the vectors' contents.
  EXPECT_TRUE(indices(picture) == indices_of(image)) << label << ": other pixels";
  EXPECT_TRUE(std::vector<std::uint8_t>(picture.rgb.begin(), picture.rgb.end()) ==
              scaled(image.colours))
      << label << ": other colours";
}

TEST(PictureFromBytes, HoldsThePixelsAndColoursOfEveryLayout) {
  for (const auto& c : capture_cases()) {
    const fixture::CaptureImage image = build(c);
    expect_picture_of(image.file_bytes(), image, c.label);
  }
}

// A short capture is used as far as it goes, as the programs read a short file: every byte it
// holds, zeros for the rest. Bytes past a complete capture are not read.
TEST(PictureFromBytes, UsesAShortCaptureAsFarAsItGoes) {
  const fixture::CaptureImage image = build(capture_cases()[1]);
  const std::vector<std::uint8_t> whole = image.file_bytes();
  // The cuts fall at the edges of the parts: 65 is the shortest length accepted, with no colours;
  // 832 lacks the last colour byte; 833 has all the colours and no pixels; 66370 ends one byte
  // into the second 65536-byte plane.
  const std::size_t cuts[] = {
      65, 66, 65 + 767, 833, 833 + 40000, 833 + 65536 + 1, capture::complete_size - 1};
  for (const std::size_t cut : cuts) {
    fixture::CaptureImage expected = image;
    std::vector<std::uint8_t> padded = whole;
    // Header and registers lie before every cut, so only colours and planes change in the expected
    // image.
    std::fill(padded.begin() + cut, padded.end(), 0);
    std::memcpy(expected.colours.data(), padded.data() + 65, expected.colours.size());
    std::memcpy(expected.planes.data(), padded.data() + 833, expected.planes.size());
    expect_picture_of({whole.begin(), whole.begin() + cut}, expected,
                      "cut at " + std::to_string(cut));
  }
  std::vector<std::uint8_t> longer = whole;
  // The filler is not zero, so that it would show if it were taken for picture data.
  longer.resize(whole.size() + 4096, 0xAB);
  expect_picture_of(longer, image, "longer");
}

std::vector<std::uint8_t> with_header(const char* header, std::size_t size) {
  std::vector<std::uint8_t> bytes = build(capture_cases()[0]).file_bytes();
  // Copies exactly four bytes, because the headers contain zero bytes that would end a C string.
  // The version is low byte first: "\0\1" is 0x0100. Resizing comes last, as the size may be as
  // small as 4.
  std::memcpy(bytes.data(), header, 4);
  bytes.resize(size);
  return bytes;
}

// The file is otherwise complete, so a refusal can come only from these two registers.
std::vector<std::uint8_t> with_registers(std::uint8_t memory_mode, std::uint8_t line_offset) {
  return fixture::CaptureImage(memory_mode, line_offset).file_bytes();
}

// The programs' decisions, in their order: signature, version, a whole register block, layout,
// width.
TEST(PictureFromBytes, RefusesWhatTheProgramsRefuse) {
  const struct {
    const char* label;
    std::vector<std::uint8_t> bytes;
    Refusal refusal;
  } cases[] = {
      {"empty", {}, Refusal::not_a_capture},
      {"two bytes QZ", {'Q', 'Z'}, Refusal::not_a_capture},
      {"three bytes QZ and 0", {'Q', 'Z', 0}, Refusal::not_a_capture},
      {"other signature", with_header("QY\0\1", 262977), Refusal::not_a_capture},
      {"signature in lower case", with_header("qz\0\1", 262977), Refusal::not_a_capture},
      {"version 0x0101", with_header("QZ\1\1", 262977), Refusal::newer_version},
      {"version 0x0200", with_header("QZ\0\2", 262977), Refusal::newer_version},
      {"version 0xFFFF", with_header("QZ\xFF\xFF", 262977), Refusal::newer_version},
      {"header alone", with_header("QZ\0\1", 4), Refusal::truncated},
      {"one byte short of the registers", with_header("QZ\0\1", 64), Refusal::truncated},
      {"chain 4 alone", with_registers(0x08, 40), Refusal::unsupported_layout},
      {"chain 4 and odd/even", with_registers(0x0A, 40), Refusal::unsupported_layout},
      {"line width 0, chained", with_registers(0x0E, 0), Refusal::no_width},
      {"line width 0, unchained", with_registers(0x06, 0), Refusal::no_width},
      {"version 0x0100", with_header("QZ\0\1", 262977), Refusal::none},
      {"version 0", with_header("QZ\0\0", 262977), Refusal::none},
      {"version 0x00FF", with_header("QZ\xFF\0", 262977), Refusal::none},
      {"text mode", with_registers(0x02, 40), Refusal::none},
  };
  for (const auto& c : cases) {
    const capture::MemoryPicture picture = capture::picture_from_bytes(c.bytes);
    EXPECT_EQ(picture.refusal, c.refusal) << c.label;
    // Pixels must be present exactly when nothing was refused.
    EXPECT_EQ(picture.indices != nullptr, c.refusal == Refusal::none) << c.label;
  }
}

TEST(PictureFromBytes, NamesEveryReason) {
  for (const Refusal refusal :
       {Refusal::not_a_capture, Refusal::newer_version, Refusal::truncated,
        Refusal::unsupported_layout, Refusal::no_width, Refusal::out_of_memory}) {
    EXPECT_FALSE(capture::refusal_text(refusal).empty());
  }
}

}  // namespace
