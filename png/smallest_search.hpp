// glt2png's smallest mode: the picture compressed under every plan worth trying, to keep the one
// that makes the smallest file.
#pragma once

#include <cstdint>

#include "png/packed_rows.hpp"
#include "png/row_deflate.hpp"

namespace png {

struct SmallestPlan {
  Plan plan;
  std::uint64_t stream_length;  // of its zlib stream
  bool found;                   // false when deflate failed
};

// The smallest mode's passes through deflate: 7 filter choices under 6 settings of zlib each;
// where the build has libdeflate, its level 12 on the best of them; then the one that writes
// the picture.
#if GLT_LIBDEFLATE
inline constexpr unsigned whole_deflate_passes = 1;
#else
inline constexpr unsigned whole_deflate_passes = 0;
#endif
inline constexpr unsigned smallest_passes = 7 * 6 + whole_deflate_passes + 1;

// Each filter choice, in this order (None, Sub, Up, Average, Paeth for every row, then each
// row's own lowest entropy type, the lower type of equals, then the higher), under each deflate
// setting worth trying, in this order (level 9, run-length matching alone, and level 9 for
// filtered data, at memory level 9, then the same at 8), the shortest stream of all, the first
// of equals; then, where the build has libdeflate, its level 12 over the whole picture under
// that stream's filter choice, taken if shorter still.
// Every pass goes through `count`, which is to be made for smallest_passes.
SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count);

}  // namespace png
