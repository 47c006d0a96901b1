/*
 * Sends the filtered scanlines to deflate one by one through a single reused buffer.
 */
#include "png/row_deflate.hpp"

namespace png {

std::vector<FilterType> every_row(const PackedRows& rows, FilterType type) {
  return std::vector<FilterType>(rows.height(), type);
}

bool deflate_rows(IdatStream& idat, const PackedRows& rows, const Plan& plan, RowCount& count) {
  const std::size_t size = rows.row_size();
  // One byte more than the row, for the filter type in front.
  const platform::Block scanline = platform::obtain_block(1 + size);
  for (std::uint16_t y = 0; y < rows.height(); ++y) {
    // plan.filters must hold a type for y.
    filter_row(plan.filters[y], rows, y, scanline.get());
    idat.add(scanline.get(), 1 + size);
    count.row_done();
  }
  idat.finish();
  return !idat.failed();
}

}  // namespace png
