#include "png/smallest_search.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "png/compression_plan.hpp"
#include "png/optimal_deflate.hpp"
#include "png/whole_deflate.hpp"

namespace png {
namespace {

// Each type, and one a row, the lower and the higher type of equals.
constexpr unsigned filter_choices = filter_types.size() + 2;

// libdeflate's level 8 ranks the filter choices in a tenth of the time of its strongest level;
// the strongest searches are made on the choices it puts within a quarter of the best, which
// the best of the strongest always is on the pictures measured.
constexpr int ranking_level = 8;
constexpr std::uint64_t within_part = 4;

// On a smooth picture (fewer than half the pixels repeat the left one), filtered into small
// differences, libdeflate's strongest search, near-optimal parsing over the whole picture, is
// the smaller on nearly every picture; zlib's run-length matching alone on some, and Huffman codes
// alone, in zlib's blocks of 32 768 symbols, on a ramp, whose differences repeat in no string but
// are few.
constexpr Compression strongest_libdeflate{12, Z_DEFAULT_STRATEGY, 8, Deflater::libdeflate};
constexpr Compression zlib_codes_alone{9, Z_HUFFMAN_ONLY, 9};
constexpr Compression zlib_runs{9, Z_RLE, 9};
// On a drawn picture libdeflate's level 10 picks, in a sixth of the time of its strongest level,
// the choice that the own deflate, the smaller on drawn rows, then compresses (the strongest
// level's stream of it is kept too). Its runs of one colour the own deflate takes as zlib's lazy
// matching does, so zlib's string search is not tried there.
constexpr Compression quick_libdeflate{10, Z_DEFAULT_STRATEGY, 8, Deflater::libdeflate};
constexpr Compression own_deflate{0, Z_DEFAULT_STRATEGY, 8, Deflater::optimal};
constexpr unsigned own_refinements = 5;
// Each choice: its ranking, its libdeflate pass, two of zlib's (one on a drawn picture); the
// drawn picture's best choice: libdeflate's strongest and the own deflate.
constexpr unsigned choice_passes = 4, drawn_passes = 2;

// The length of zlib's stream of the picture under `plan` (each row counted), or 0 when deflate
// failed.
std::uint64_t zlib_length(const PackedRows& rows, const Plan& plan, RowCount& count) {
  Discard discard;
  IdatStream idat(discard, plan.compression);
  return deflate_rows(idat, rows, plan, count) ? idat.stream_length() : 0;
}

void skip_passes(const PackedRows& rows, unsigned passes, RowCount& count) {
  for (unsigned pass = 0; pass < passes * rows.height(); ++pass) count.row_done();
}

// The usual plan with the length of its stream: where no search does better, the smallest mode
// writes what the usual mode does.
SmallestPlan usual(const PackedRows& rows, RowCount& count) {
  Plan plan = usual_plan(rows);
  const std::uint64_t length = zlib_length(rows, plan, count);
  return {std::move(plan), length, length != 0};
}

using Choices = std::array<std::vector<FilterType>, filter_choices>;
using Lengths = std::array<std::uint64_t, filter_choices>;

// The seven filter choices; a choice the same as an earlier one (no row with a tie, say), which
// would give the same streams, is left empty.
Choices filter_choices_of(const PackedRows& rows) {
  Choices filters;
  for (unsigned i = 0; i < filter_types.size(); ++i) filters[i] = every_row(rows, filter_types[i]);
  filters[filter_types.size()] = filter_per_row(rows, false);
  filters[filter_types.size() + 1] = filter_per_row(rows, true);
  for (unsigned i = filters.size(); i-- > 1;) {
    if (std::find(filters.begin(), filters.begin() + i, filters[i]) != filters.begin() + i)
      filters[i].clear();
  }
  return filters;
}

// The picture's scanlines under `choice` into `scanlines`, each row counted.
void filter_all(const PackedRows& rows, const std::vector<FilterType>& choice,
                unsigned char* scanlines, RowCount& count) {
  for (std::uint16_t y = 0; y < rows.height(); ++y) {
    filter_row(choice[y], rows, y, scanlines + y * (1 + rows.row_size()));
    count.row_done();
  }
}

// Keeps `found` where it is shorter than the best so far.
void keep_shorter(SmallestPlan& best, SmallestPlan found) {
  if (found.stream_length < best.stream_length) best = std::move(found);
}

// Each choice's stream length at libdeflate's ranking level; an empty choice's is UINT64_MAX.
Lengths ranks_of(const PackedRows& rows, const Choices& filters, unsigned char* scanlines,
                 RowCount& count) {
  const std::size_t size = (1 + rows.row_size()) * rows.height();
  WholeDeflate ranking(ranking_level);
  Lengths ranks;
  ranks.fill(UINT64_MAX);
  for (unsigned i = 0; i < filters.size(); ++i) {
    if (filters[i].empty()) {
      skip_passes(rows, 1, count);
      continue;
    }
    filter_all(rows, filters[i], scanlines, count);
    ranks[i] = ranking.compress(scanlines, size);
  }
  return ranks;
}

// Each choice within a quarter of the best rank through the searches for its kind of picture,
// the shorter streams kept in `best`. Returns the choice whose libdeflate stream is the shortest
// (filter_choices for none), or false in `failed` when zlib failed.
struct Searched {
  unsigned picked;
  bool failed;
};
Searched search_choices(const PackedRows& rows, const Choices& filters, const Lengths& ranks,
                        unsigned char* scanlines, SmallestPlan& best, RowCount& count) {
  const std::size_t size = (1 + rows.row_size()) * rows.height();
  const std::uint64_t first = *std::min_element(ranks.begin(), ranks.end());
  const bool smooth = rows.smooth();
  const Compression searched = smooth ? strongest_libdeflate : quick_libdeflate;
  WholeDeflate search(searched.level);
  Searched result{filter_choices, false};
  std::uint64_t picked_length = UINT64_MAX;
  for (unsigned i = 0; i < filters.size(); ++i) {
    const std::vector<FilterType>& choice = filters[i];
    if (choice.empty() || ranks[i] > first + first / within_part) {
      skip_passes(rows, choice_passes - 1, count);
      continue;
    }
    filter_all(rows, choice, scanlines, count);
    const std::uint64_t length = search.compress(scanlines, size);
    keep_shorter(best, {{choice, searched, search.stream()}, length, true});
    if (length < picked_length) {
      result.picked = i;
      picked_length = length;
    }
    if (!smooth) skip_passes(rows, 1, count);
    for (const Compression& compression : {zlib_codes_alone, zlib_runs}) {
      if (!smooth && compression.strategy != Z_RLE) continue;
      const std::uint64_t zlib = zlib_length(rows, {choice, compression}, count);
      if (zlib == 0) return {filter_choices, true};
      keep_shorter(best, {{choice, compression}, zlib, true});
    }
  }
  return result;
}

// A drawn picture's best choice through libdeflate's strongest level, then the own deflate,
// each compressor given back before the next is made.
void strongest_on(const PackedRows& rows, const std::vector<FilterType>& choice,
                  unsigned char* scanlines, SmallestPlan& best, RowCount& count) {
  const std::size_t size = (1 + rows.row_size()) * rows.height();
  filter_all(rows, choice, scanlines, count);
  {
    WholeDeflate strongest(strongest_libdeflate.level);
    const std::uint64_t length = strongest.compress(scanlines, size);
    keep_shorter(best, {{choice, strongest_libdeflate, strongest.stream()}, length, true});
  }
  std::vector<unsigned char> own = optimal_zlib_stream(scanlines, size, own_refinements);
  const std::uint64_t own_length = own.size();
  if (own_length != 0)
    keep_shorter(best, {{choice, own_deflate, std::move(own)}, own_length, true});
  skip_passes(rows, 1, count);
}

}  // namespace

static_assert(smallest_passes == 1 + filter_choices * choice_passes + drawn_passes + 1);

SmallestPlan smallest_plan(const PackedRows& rows, RowCount& count) {
  const Choices filters = filter_choices_of(rows);
  const platform::Block scanlines = platform::obtain_block((1 + rows.row_size()) * rows.height());
  SmallestPlan best = usual(rows, count);
  if (!best.found) return best;
  const Lengths ranks = ranks_of(rows, filters, scanlines.get(), count);
  const Searched searched = search_choices(rows, filters, ranks, scanlines.get(), best, count);
  if (searched.failed) return {{}, 0, false};
  if (rows.smooth() || searched.picked == filter_choices) {
    skip_passes(rows, drawn_passes, count);
  } else {
    strongest_on(rows, filters[searched.picked], scanlines.get(), best, count);
  }
  return best;
}

}  // namespace png
