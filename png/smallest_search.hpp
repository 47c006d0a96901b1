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

// The smallest mode's passes through deflate: 6 filter choices under 3 settings each, then the
// one that writes the picture.
inline constexpr unsigned smallest_passes = 6 * 3 + 1;

// Each filter choice (None, Sub, Up, Average, Paeth for every row, and each row's own lowest
// entropy type) under each deflate setting worth trying (level 9, run-length matching alone,
// and level 9 for filtered data, all with the larger memory level), the earlier of equals kept.
// Every pass goes through `count`, which is to be made for smallest_passes.
SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count);

}  // namespace png
