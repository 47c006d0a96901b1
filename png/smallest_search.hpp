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

// Each filter choice (None, Sub, Up, Average, Paeth for every row, and each row's own lowest
// entropy type) under each deflate setting worth trying (level 9, run-length matching alone,
// and level 9 for filtered data, all with the larger memory level), the earlier of equals kept.
// Every pass goes through `count`, which is to be made for passes() passes, the one that writes
// the picture included.
SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count);
unsigned passes();

}  // namespace png
