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
#include "gif/gif_writer.hpp"

#include <array>
#include <vector>

#include "gif/lzw_encoder.hpp"

namespace gif {
namespace {

using capture::Geometry;

void put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void write_screen_header(platform::ByteSink& out, Geometry size) {
  unsigned char header[13] = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x97, 0, 0};
  put16(header + 6, size.width);
  put16(header + 8, size.height);
  out.write(header, sizeof header);
}

void write_colour_table(platform::ByteSink& out, const capture::Colours& colours) {
  const std::array<std::uint8_t, 768> table = capture::rgb_bytes(colours);
  out.write(table.data(), table.size());
}

void write_image_descriptor(platform::ByteSink& out, Geometry size) {
  unsigned char descriptor[11] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 8};
  put16(descriptor + 5, size.width);
  put16(descriptor + 7, size.height);
  out.write(descriptor, sizeof descriptor);
}

void compress(platform::ByteSink& out, const capture::Picture& picture,
              platform::Progress& progress) {
  const Geometry size = picture.geometry();
  LzwEncoder encoder(out);
  encoder.start();
  std::vector<std::uint8_t> row(size.width);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, row.data());
    encoder.add(row.data(), row.size());
    progress.row_done(y);
  }
  encoder.finish();
}

}  // namespace

bool write_gif(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress) {
  const Geometry size = picture.geometry();
  write_screen_header(sink, size);
  write_colour_table(sink, colours);
  write_image_descriptor(sink, size);
  compress(sink, picture, progress);
  const unsigned char trailer = 0x3B;
  sink.write(&trailer, 1);
  return true;
}

}  // namespace gif
