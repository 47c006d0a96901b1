#include "png/row_deflate.hpp"

#include <algorithm>

namespace png {

namespace {

constexpr std::size_t batch_size = 16384;

}  // namespace

std::vector<FilterType> every_row(const PackedRows& rows, FilterType type) {
  return std::vector<FilterType>(rows.height(), type);
}

// The scanlines go to deflate in batches of about 16 KB, not one call a row: on narrow rows
// the calls would cost more than the compression.
bool deflate_rows(IdatStream& idat, const PackedRows& rows, const Plan& plan, RowCount& count) {
  if (!plan.stream.empty()) {
    idat.add_compressed(plan.stream.data(), plan.stream.size());
    for (std::uint16_t y = 0; y < rows.height(); ++y) count.row_done();
    idat.finish();
    return !idat.failed();
  }
  const std::size_t scanline = 1 + rows.row_size();
  const std::size_t batch_rows = std::max<std::size_t>(1, batch_size / scanline);
  const platform::Block batch = platform::obtain_block(batch_rows * scanline);
  std::size_t held = 0;
  for (std::uint16_t y = 0; y < rows.height(); ++y) {
    filter_row(plan.filters[y], rows, y, batch.get() + held * scanline);
    if (++held == batch_rows) {
      idat.add(batch.get(), held * scanline);
      held = 0;
    }
    count.row_done();
  }
  idat.add(batch.get(), held * scanline);
  idat.finish();
  return !idat.failed();
}

}  // namespace png
