/*
 * Finds the plan with the shortest zlib stream by compressing the whole picture under each pairing
 * of a filter choice and a deflate setting. Each pass sends its output to a sink that drops it, so
 * just the length is left to compare.
 */
#include "png/smallest_search.hpp"

#include <array>

namespace png {
namespace {

constexpr std::array<Compression, 3> settings = {{
    {9, Z_DEFAULT_STRATEGY, 9},
    {9, Z_RLE, 9},
    {9, Z_FILTERED, 9},
}};
constexpr unsigned filter_choices = filter_types.size() + 1;  // each type, and one a row

// Takes the compressed bytes and forgets them: a pass that only measures.
class Discard final : public platform::ByteSink {
 public:
  void write(const unsigned char*, std::size_t) override {}
};

}  // namespace

// Ties the header's number to these tables; the extra pass is the one that writes the picture.
static_assert(smallest_passes == filter_choices * settings.size() + 1);

SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count) {
  std::array<std::vector<FilterType>, filter_choices> filters;
  for (unsigned i = 0; i < filter_types.size(); ++i) filters[i] = every_row(rows, filter_types[i]);
  filters.back() = filter_per_row(rows);
  // The largest length there is, so that the first pass replaces it.
  SmallestPlan best{{}, UINT64_MAX, false};
  for (const std::vector<FilterType>& choice : filters) {
    for (const Compression& compression : settings) {
      Discard discard;
      IdatStream idat(discard, compression);
      const Plan plan{choice, compression};
      if (!deflate_rows(idat, rows, plan, count)) return {{}, 0, false};
      if (idat.stream_length() < best.stream_length) best = {plan, idat.stream_length(), true};
    }
  }
  return best;
}

}  // namespace png
