#include "png/smallest_search.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "png/whole_deflate.hpp"

namespace png {
namespace {

// Each at both memory levels: the smaller one's shorter blocks are now and then the smaller.
constexpr std::array<Compression, 6> settings = {{
    {9, Z_DEFAULT_STRATEGY, 9},
    {9, Z_RLE, 9},
    {9, Z_FILTERED, 9},
    {9, Z_DEFAULT_STRATEGY, 8},
    {9, Z_RLE, 8},
    {9, Z_FILTERED, 8},
}};
// Each type, and one a row, the lower and the higher type of equals.
constexpr unsigned filter_choices = filter_types.size() + 2;

// Takes the compressed bytes and forgets them: a pass that only measures.
class Discard final : public platform::ByteSink {
 public:
  void write(const unsigned char*, std::size_t) override {}
};

}  // namespace

static_assert(smallest_passes == filter_choices * settings.size() + whole_deflate_passes + 1);

namespace {

// The whole picture's scanlines under `choice`, through libdeflate at once; each row counted.
Plan whole_deflated(const PackedRows& rows, const std::vector<FilterType>& choice,
                    RowCount& count) {
  const std::size_t scanline = 1 + rows.row_size();
  std::vector<unsigned char> scanlines(scanline * rows.height());
  for (std::uint16_t y = 0; y < rows.height(); ++y) {
    filter_row(choice[y], rows, y, scanlines.data() + y * scanline);
    count.row_done();
  }
  return {choice, {9, Z_DEFAULT_STRATEGY, 9}, whole_deflate(scanlines.data(), scanlines.size())};
}

}  // namespace

SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count) {
  std::array<std::vector<FilterType>, filter_choices> filters;
  for (unsigned i = 0; i < filter_types.size(); ++i) filters[i] = every_row(rows, filter_types[i]);
  filters[filter_types.size()] = filter_per_row(rows, false);
  filters[filter_types.size() + 1] = filter_per_row(rows, true);
  SmallestPlan best{{}, UINT64_MAX, false};
  for (unsigned i = 0; i < filters.size(); ++i) {
    const std::vector<FilterType>& choice = filters[i];
    // A choice the same as an earlier one (no row with a tie, say) would give the same streams.
    if (std::find(filters.begin(), filters.begin() + i, choice) != filters.begin() + i) {
      for (unsigned pass = 0; pass < settings.size() * rows.height(); ++pass) count.row_done();
      continue;
    }
    for (const Compression& compression : settings) {
      Discard discard;
      IdatStream idat(discard, compression);
      const Plan plan{choice, compression};
      if (!deflate_rows(idat, rows, plan, count)) return {{}, 0, false};
      if (idat.stream_length() < best.stream_length) best = {plan, idat.stream_length(), true};
    }
  }
  if (whole_deflate_passes > 0) {
    Plan plan = whole_deflated(rows, best.plan.filters, count);
    const std::uint64_t length = plan.stream.size();
    if (length != 0 && length < best.stream_length) best = {std::move(plan), length, true};
  }
  return best;
}

}  // namespace png
