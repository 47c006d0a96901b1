// Pictures as independent decoders see them: giflib for GIF files, netpbm's bmptopnm for BMP,
// libpng for PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedPicture {
  bool ok = false;
  std::string error;
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, top row first
};

// False on the Windows build, where giflib, netpbm and libpng are not to be had; its outputs are
// checked byte for byte against the expected files, whose decoded pixels the native run checks.
// Says so on the console the first time.
bool independent_decoders();

// Decodes with giflib's DGifSlurp, colours through the global colour table.
DecodedPicture decode_gif(const std::vector<std::uint8_t>& file);
// The colour indices alone, as giflib decodes them (ok false on any error).
DecodedPicture decode_gif_indices(const std::vector<std::uint8_t>& file);
// Runs bmptopnm on the file.
DecodedPicture decode_bmp(const std::string& path);
// Decodes with libpng, colours through the palette; ok only for a palette picture (of any bit
// depth) without interlace that libpng reads to its end without a warning, and whose every index
// has its palette entry.
DecodedPicture decode_png(const std::vector<std::uint8_t>& file);
// The colour indices alone, as libpng decodes them.
DecodedPicture decode_png_indices(const std::vector<std::uint8_t>& file);
// What pngcheck says of the file: nothing when it finds no fault.
std::string pngcheck_report(const std::string& path);

// The colours the capture's pixels should show: its 6-bit components times 4.
std::vector<std::uint8_t> expected_rgb(const std::vector<std::uint8_t>& indices,
                                       const std::uint8_t* colours_6bit);

}  // namespace testing_support
