// A GIF87a file holding the whole picture of one capture:
//
//   offset  size  field
//        0     6  "GIF87a"
//        6     2  logical screen width W
//        8     2  logical screen height H
//       10     1  0x97 = 1 001 0 111: global colour table, colour resolution 1, not sorted,
//                 2^(7+1) = 256 entries
//       11     1  background colour 0
//       12     1  pixel aspect ratio 0 (not given)
//       13   768  global colour table: 256 x (red, green, blue), the capture's 6-bit values x 4
//      781     1  0x2C image separator
//      782     4  left 0, top 0
//      786     4  width W, height H
//      790     1  0x07 = 0 0 0 00 111: no local colour table, not interlaced
//      791     1  LZW minimum code size 8
//      792        image data as sub-blocks (lzw_encoder.hpp)
//                 0x3B trailer
#include "gif/gif_conversion.hpp"

#include <array>
#include <vector>

#include "capture/capture_file.hpp"
#include "capture/compression_progress.hpp"
#include "capture/picture_file.hpp"
#include "gif/lzw_encoder.hpp"
#include "platform/file_stream.hpp"

namespace gif {
namespace {

using capture::Geometry;

constexpr std::string_view unsupported[] = {
    "GLT2GIF has encountered an unhandled VGA register combination.",
    "Please send the GLT-file to the author."};

void put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void write_screen_header(platform::OutputFile& out, Geometry size) {
  unsigned char header[13] = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x97, 0, 0};
  put16(header + 6, size.width);
  put16(header + 8, size.height);
  out.write(header, sizeof header);
}

void write_colour_table(platform::OutputFile& out, const capture::ColourTable& colours) {
  const std::array<unsigned char, 768> table = capture::rgb_bytes(colours);
  out.write(table.data(), table.size());
}

void write_image_descriptor(platform::OutputFile& out, Geometry size) {
  unsigned char descriptor[11] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 8};
  put16(descriptor + 5, size.width);
  put16(descriptor + 7, size.height);
  out.write(descriptor, sizeof descriptor);
}

void compress(platform::OutputFile& out, const capture::Picture& picture, bool quiet) {
  const Geometry size = picture.geometry();
  LzwEncoder encoder(out);
  encoder.start();
  std::vector<std::uint8_t> row(size.width);
  capture::CompressionProgress progress(size.height, quiet);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, row.data());
    encoder.add(row.data(), row.size());
    progress.row_done(y);
  }
  encoder.finish();
}

}  // namespace

const capture::OpeningTexts opening_texts{program_name, extension, unsupported};

capture::Outcome convert_gif(const std::string& capture_name, const capture::Settings& settings) {
  capture::Capture capture(capture_name, settings.picture_folder);
  if (!capture.examine(opening_texts)) return capture::Outcome::not_converted;
  const capture::ColourTable colours = capture.read_colour_table();
  const capture::PlaneStore planes = capture.read_planes();
  if (!capture.read_in_full()) return capture::Outcome::not_converted;

  platform::OutputFile out(capture.picture_name());
  if (!capture::created(out)) return capture::Outcome::not_converted;
  const Geometry size = capture.geometry();
  write_screen_header(out, size);
  write_colour_table(out, colours);
  write_image_descriptor(out, size);
  compress(out, capture::Picture(capture.layout(), size, planes), settings.quiet);
  out.put(0x3B);
  if (!capture::commit_after_progress(out)) return capture::Outcome::not_converted;
  return capture.converted();
}

}  // namespace gif
