// Each format's picture of a fixture capture, as the tests expect it: the GIF and the BMP put
// together here field by field, the PNG taken apart and checked part by part. Made without the
// encoders' code, so that a mistake in an encoder cannot hide in its expectation.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/png_file.hpp"
#include "tools/capture_builder.hpp"

namespace testing_support {

// The highest colour index the picture uses, and the fewest of 1, 2, 4 and 8 bits that hold it.
unsigned highest_index(const fixture::CaptureImage& image);
unsigned expected_depth(const fixture::CaptureImage& image);

std::vector<std::uint8_t> expected_gif(const fixture::CaptureImage& image);
std::vector<std::uint8_t> expected_bmp(const fixture::CaptureImage& image);

// Signature, IHDR, PLTE, one or more IDAT, IEND and nothing else, every CRC right, and the
// capture's indices inside, at the bit depth (the fewest of 1, 2, 4 and 8 bits that hold the
// highest index used) and with the palette of the indices it uses. The rows are returned, for
// their filter types.
PngRows expect_png_of(const std::vector<std::uint8_t>& png, const fixture::CaptureImage& image);

}  // namespace testing_support
