// The reader over bytes in memory: the pixels and colours of every layout, a short capture used as
// far as it goes, and the verdict on every kind of bad input, as values.
#include "capture/read_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "convert/messages.hpp"
#include "tests/support/captures.hpp"

namespace {

using capture::Verdict;
using testing_support::build;
using testing_support::capture_cases;
using testing_support::indices_of;

std::vector<std::uint8_t> indices(const capture::Capture& found) {
  const capture::Pixels pixels = capture::picture_indices(found);
  const capture::Geometry size = found.geometry;
  return {pixels.get(), pixels.get() + std::size_t{size.width} * size.height};
}

std::vector<std::uint8_t> scaled(const std::array<std::uint8_t, 768>& colours) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t component : colours) rgb.push_back(static_cast<std::uint8_t>(component * 4));
  return rgb;
}

void expect_picture_of(const std::vector<std::uint8_t>& bytes, const fixture::CaptureImage& image,
                       const std::string& label) {
  const capture::Capture found = capture::read_capture(bytes);
  ASSERT_EQ(found.verdict, Verdict::picture) << label;
  EXPECT_EQ(found.geometry.width, image.width()) << label;
  EXPECT_EQ(found.geometry.height, image.height()) << label;
  EXPECT_EQ(found.layout == capture::Layout::chained, image.chained()) << label;
  EXPECT_EQ(found.short_file, bytes.size() < capture::complete_size) << label;
  EXPECT_TRUE(indices(found) == indices_of(image)) << label << ": other pixels";
  const auto rgb = capture::rgb_bytes(found.colours);
  EXPECT_TRUE(std::vector<std::uint8_t>(rgb.begin(), rgb.end()) == scaled(image.colours))
      << label << ": other colours";
}

TEST(ReadCapture, HoldsThePixelsAndColoursOfEveryLayout) {
  for (const auto& c : capture_cases()) {
    const fixture::CaptureImage image = build(c);
    expect_picture_of(image.file_bytes(), image, c.label);
  }
}

// A short capture is used as far as it goes, as the programs read a short file: every byte it
// holds, zeros for the rest. Bytes past a complete capture are not read.
TEST(ReadCapture, UsesAShortCaptureAsFarAsItGoes) {
  const fixture::CaptureImage image = build(capture_cases()[1]);
  const std::vector<std::uint8_t> whole = image.file_bytes();
  const std::size_t cuts[] = {
      65, 66, 65 + 767, 833, 833 + 40000, 833 + 65536 + 1, capture::complete_size - 1};
  for (const std::size_t cut : cuts) {
    fixture::CaptureImage expected = image;
    std::vector<std::uint8_t> padded = whole;
    std::fill(padded.begin() + cut, padded.end(), 0);
    std::memcpy(expected.colours.data(), padded.data() + 65, expected.colours.size());
    std::memcpy(expected.planes.data(), padded.data() + 833, expected.planes.size());
    expect_picture_of({whole.begin(), whole.begin() + cut}, expected,
                      "cut at " + std::to_string(cut));
  }
  std::vector<std::uint8_t> longer = whole;
  longer.resize(whole.size() + 4096, 0xAB);
  expect_picture_of(longer, image, "longer");
}

std::vector<std::uint8_t> with_header(const char* header, std::size_t size) {
  std::vector<std::uint8_t> bytes = build(capture_cases()[0]).file_bytes();
  std::memcpy(bytes.data(), header, 4);
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint8_t> with_registers(std::uint8_t memory_mode, std::uint8_t line_offset) {
  return fixture::CaptureImage(memory_mode, line_offset).file_bytes();
}

// The programs' decisions, in their order: signature, version, a whole register block, layout,
// width. What is known with each verdict comes with it: the version from newer_version on, the
// layout and size with a picture.
TEST(ReadCapture, JudgesWhatTheProgramsRefuse) {
  const struct {
    const char* label;
    std::vector<std::uint8_t> bytes;
    Verdict verdict;
    unsigned version;
  } cases[] = {
      {"empty", {}, Verdict::not_a_capture, 0},
      {"two bytes QZ", {'Q', 'Z'}, Verdict::not_a_capture, 0},
      {"three bytes QZ and 0", {'Q', 'Z', 0}, Verdict::not_a_capture, 0},
      {"other signature", with_header("QY\0\1", 262977), Verdict::not_a_capture, 0},
      {"signature in lower case", with_header("qz\0\1", 262977), Verdict::not_a_capture, 0},
      {"version 0x0101", with_header("QZ\1\1", 262977), Verdict::newer_version, 0x0101},
      {"version 0x0200", with_header("QZ\0\2", 262977), Verdict::newer_version, 0x0200},
      {"version 0xFFFF", with_header("QZ\xFF\xFF", 262977), Verdict::newer_version, 0xFFFF},
      {"header alone", with_header("QZ\0\1", 4), Verdict::truncated, 0x0100},
      {"one byte short of the registers", with_header("QZ\0\1", 64), Verdict::truncated, 0x0100},
      {"chain 4 alone", with_registers(0x08, 40), Verdict::unsupported_layout, 0x0100},
      {"chain 4 and odd/even", with_registers(0x0A, 40), Verdict::unsupported_layout, 0x0100},
      {"line width 0, chained", with_registers(0x0E, 0), Verdict::no_width, 0x0100},
      {"line width 0, unchained", with_registers(0x06, 0), Verdict::no_width, 0x0100},
      {"version 0x0100", with_header("QZ\0\1", 262977), Verdict::picture, 0x0100},
      {"version 0", with_header("QZ\0\0", 262977), Verdict::picture, 0},
      {"version 0x00FF", with_header("QZ\xFF\0", 262977), Verdict::picture, 0x00FF},
      {"text mode", with_registers(0x02, 40), Verdict::picture, 0x0100},
  };
  for (const auto& c : cases) {
    const capture::Capture found = capture::read_capture(c.bytes);
    EXPECT_EQ(found.verdict, c.verdict) << c.label;
    EXPECT_EQ(found.version, c.version) << c.label;
    EXPECT_EQ(found.planes != nullptr, c.verdict == Verdict::picture) << c.label;
    EXPECT_EQ(capture::examine_capture(c.bytes).verdict, c.verdict) << c.label << ", examined";
  }
}

// The file's own size decides what is truncated, whatever the buffer holds: the programs hand the
// reader a whole capture's room, zeros past the file's end.
TEST(ReadCapture, TheFileSizeDecidesWhatIsTruncated) {
  const std::vector<std::uint8_t> whole = with_registers(0x0E, 40);
  EXPECT_EQ(capture::read_capture(whole, 64).verdict, Verdict::truncated);
  const capture::Capture short_file = capture::read_capture(whole, 65);
  EXPECT_EQ(short_file.verdict, Verdict::picture);
  EXPECT_TRUE(short_file.short_file);
  EXPECT_EQ(short_file.planes, whole.data() + capture::colours_end) << "read in place";
  EXPECT_FALSE(capture::read_capture(whole).short_file);
}

TEST(ReadCapture, NamesEveryVerdict) {
  for (const Verdict verdict :
       {Verdict::not_a_capture, Verdict::newer_version, Verdict::truncated,
        Verdict::unsupported_layout, Verdict::no_width, Verdict::out_of_memory}) {
    EXPECT_FALSE(convert::verdict_words(verdict).empty());
  }
}

}  // namespace
