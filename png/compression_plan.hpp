// How glt2png compresses a picture by default: a filter and deflate's settings chosen from the
// picture's own pixels, in one quick look at them.
#pragma once

#include "png/packed_rows.hpp"
#include "png/row_deflate.hpp"

namespace png {

Plan usual_plan(const PackedRows& rows);

}  // namespace png
