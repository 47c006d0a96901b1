// The packed rows through their filters into deflate, one row at a time, each row counted by the
// progress line as it goes in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/byte_sink.hpp"
#include "platform/progress.hpp"
#include "png/idat_stream.hpp"
#include "png/packed_rows.hpp"
#include "png/row_filter.hpp"

namespace png {

// How the rows are compressed: each row's filter type, and deflate's settings.
struct Plan {
  std::vector<FilterType> filters;  // one a row
  Compression compression;
  // The whole zlib stream, where the plan made it while choosing; empty otherwise.
  std::vector<unsigned char> stream = {};
};

// The same filter type for every row.
std::vector<FilterType> every_row(const PackedRows& rows, FilterType type);

// Counts the rows that go through deflate and shows them on the progress line: there, one row
// in `passes` counts, so that a conversion that compresses the picture `passes` times shows the
// rows once, as one that compresses it once.
class RowCount {
 public:
  RowCount(unsigned passes, platform::Progress& progress) : progress_(progress), passes_(passes) {}
  void row_done() {
    if (++rows_ % passes_ == 0) progress_.row_done(rows_ / passes_ - 1);
  }

 private:
  platform::Progress& progress_;
  unsigned passes_;
  unsigned rows_ = 0;
};

// Every row filtered as the plan says and fed to `idat` (or the plan's stream, where it has one,
// with every row counted as it would be), then the stream finished. False when deflate failed.
bool deflate_rows(IdatStream& idat, const PackedRows& rows, const Plan& plan, RowCount& count);

}  // namespace png
