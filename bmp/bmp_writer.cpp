// An uncompressed 8-bit Windows bitmap holding the whole picture of one capture:
//
//   offset  size  field
//        0     2  "BM"
//        2     4  file size: 1078 + W x H
//        6     4  reserved 0
//       10     4  offset of the pixel rows: 1078
//       14     4  info header size: 40
//       18     4  width W
//       22     4  height H, positive: bottom row first
//       26     2  colour planes 1
//       28     2  bits per pixel 8
//       30     4  compression 0 (none)
//       34     4  image size W x H
//       38     4  horizontal resolution: W
//       42     4  vertical resolution: H
//       46     4  colours used 256
//       50     4  important colours 256
//       54  1024  colour table: 256 x (blue, green, red, 0), the capture's 6-bit values x 4
//     1078 W x H  rows y = H-1 down to 0, W bytes each, unpadded (W is a multiple of 8)
//
// Every field is known before the first row: the rows are W bytes each with no padding, so the
// sizes follow from W and H alone and the header is written once, front to back.
#include "bmp/bmp_writer.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace bmp {
namespace {

constexpr std::uint32_t rows_offset = 1078;

class Header {
 public:
  explicit Header(capture::Geometry size) {
    const std::uint32_t pixels = std::uint32_t{size.width} * size.height;
    bytes_[0] = 'B';
    bytes_[1] = 'M';
    set(2, rows_offset + pixels, 4);
    set(10, rows_offset, 4);
    set(14, 40, 4);  // the info header's size
    set(18, size.width, 4);
    set(22, size.height, 4);
    set(26, 1, 2);  // colour planes
    set(28, 8, 2);  // bits per pixel
    set(34, pixels, 4);
    set(38, size.width, 4);
    set(42, size.height, 4);
    set(46, 256, 4);  // colours used
    set(50, 256, 4);  // important colours
  }
  void write(platform::ByteSink& out) const { out.write(bytes_.data(), bytes_.size()); }

 private:
  void set(unsigned offset, std::uint32_t value, unsigned length) {
    for (unsigned i = 0; i < length; ++i) {
      bytes_[offset + i] = static_cast<unsigned char>(value >> 8 * i);
    }
  }
  std::array<unsigned char, 54> bytes_{};
};

void write_colour_table(platform::ByteSink& out, const capture::Colours& colours) {
  std::array<unsigned char, 1024> table;
  for (unsigned i = 0; i < colours.size(); ++i) {
    table[4 * i] = static_cast<unsigned char>(colours[i].blue * 4);
    table[4 * i + 1] = static_cast<unsigned char>(colours[i].green * 4);
    table[4 * i + 2] = static_cast<unsigned char>(colours[i].red * 4);
    table[4 * i + 3] = 0;
  }
  out.write(table.data(), table.size());
}

}  // namespace

bool write_bmp(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress) {
  const capture::Geometry size = picture.geometry();
  Header(size).write(sink);
  write_colour_table(sink, colours);
  std::vector<std::uint8_t> row(size.width);
  for (unsigned y = size.height; y-- > 0;) {
    picture.row(static_cast<std::uint16_t>(y), row.data());
    sink.write(row.data(), row.size());
    progress.row_done(size.height - 1 - y);
  }
  return true;
}

}  // namespace bmp
