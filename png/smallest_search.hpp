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

// The smallest mode's passes through deflate: the usual plan's; 7 filter choices, each ranked by
// a faster search, then through three stronger ones; two on a drawn picture's best choice; then
// the one that writes the picture.
inline constexpr unsigned smallest_passes = 1 + 7 * 4 + 2 + 1;

// The usual plan, then each filter choice, in this order (None, Sub, Up, Average, Paeth for
// every row, then each row's own lowest entropy type, the lower type of equals, then the
// higher), that libdeflate's level 8 puts within a quarter of the best choice: on a smooth
// picture (fewer than half the pixels repeat the left one) compressed by libdeflate's level 12,
// then by zlib's level 9 at memory level 9 with Huffman codes alone and with run-length matching
// alone; on a drawn one by libdeflate's level 10 and zlib's run-length matching, and the choice
// whose libdeflate stream is the shortest then by libdeflate's level 12 and by the own deflate.
// The shortest stream of all, the first of equals. Every pass goes through `count`, which is to
// be made for smallest_passes.
SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count);

}  // namespace png
