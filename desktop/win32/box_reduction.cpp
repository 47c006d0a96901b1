/*
 * Shrinks an indexed picture by averaging colours, not indices, since the mean of two indices
 * names an unrelated colour. thumbnail_size() chooses the dimensions and reduce() fills them, one
 * target row at a time, from boxes that together cover each source pixel once.
 */
#include "desktop/win32/box_reduction.hpp"

#include <algorithm>
#include <vector>

namespace glt_windows {

Size thumbnail_size(unsigned width, unsigned height, unsigned limit) {
  const unsigned longest = std::max(width, height);
  if (longest <= limit) return {width, height};
  // The shorter side in proportion, rounded to the nearest pixel.
  auto scaled = [&](unsigned side) {
    // Adding half the divisor rounds to nearest: 320 x 200 with limit 100 gives (20000 + 160) /
    // 320 = 63 for an exact 62.5.
    const std::uint64_t shorter = (std::uint64_t{side} * limit + longest / 2) / longest;
    // A very flat picture would round to nothing: 1000 x 1 with limit 100 gives 0, raised to 1.
    return unsigned(std::max<std::uint64_t>(shorter, 1));
  };
  return width >= height ? Size{limit, scaled(height)} : Size{scaled(width), limit};
}

void reduce(const CapturePixels& picture, Size size, std::uint8_t* out, std::size_t stride) {
  // Target column x covers the source columns [first[x], first[x + 1]); every box holds at least
  // one pixel, as the target is never larger than the source.
  std::vector<unsigned> first(size.width + 1);
  // Neighbouring boxes share an edge, so no column is lost or counted twice: 5 columns into 2 give
  // edges 0, 2, 5.
  for (unsigned x = 0; x <= size.width; ++x)
    first[x] = unsigned(std::uint64_t{x} * picture.width / size.width);
  std::vector<std::uint32_t> sums(3 * size.width);
  for (unsigned y = 0; y < size.height; ++y) {
    const unsigned top = unsigned(std::uint64_t{y} * picture.height / size.height);
    const unsigned bottom = unsigned(std::uint64_t{y + 1} * picture.height / size.height);
    // The sums serve every target row and must start each one at zero.
    std::fill(sums.begin(), sums.end(), 0);
    for (unsigned row = top; row < bottom; ++row) {
      const std::uint8_t* index = picture.indices.data() + std::size_t{row} * picture.width;
      for (unsigned x = 0; x < size.width; ++x) {
        for (unsigned column = first[x]; column < first[x + 1]; ++column) {
          const std::uint8_t* colour = &picture.rgb[3 * index[column]];
          sums[3 * x] += colour[0], sums[3 * x + 1] += colour[1], sums[3 * x + 2] += colour[2];
        }
      }
    }
    std::uint8_t* pixel = out + y * stride;
    for (unsigned x = 0; x < size.width; ++x, pixel += 4) {
      // Never 0 while `size` is at least 1 and no larger than the picture each way; the division
      // below relies on it.
      const std::uint32_t count = (bottom - top) * (first[x + 1] - first[x]);
      // Stores red, green, blue in reverse order, rounded to nearest: a sum of 10 over 4 pixels
      // gives (10 + 2) / 4 = 3.
      for (unsigned c = 0; c < 3; ++c)
        pixel[2 - c] = std::uint8_t((sums[3 * x + c] + count / 2) / count);
      pixel[3] = 0xFF;
    }
  }
}

}  // namespace glt_windows
