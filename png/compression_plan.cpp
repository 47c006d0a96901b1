#include "png/compression_plan.hpp"

namespace png {
namespace {

// Counting the bytes of every fourth row costs a quarter of all rows' and finds the same type on
// every picture measured: where one filter predicts a picture best, it does so all over it.
constexpr unsigned sampled_rows = 4;

// The filter type, of Sub, Up, Average and Paeth, whose bytes over the whole picture have the
// lowest entropy, if it is markedly lower (by an eighth at least) than that of the rows
// unfiltered; None otherwise, as for noise, which no filter predicts.
FilterType predicting_filter(const PackedRows& rows) {
  const auto counts = counts_under_each_filter(rows, sampled_rows);
  const std::uint64_t unfiltered = entropy_bits(counts[0]);
  FilterType best = FilterType::none;
  std::uint64_t lowest = unfiltered - unfiltered / 8;
  for (unsigned type = 1; type < counts.size(); ++type) {
    const std::uint64_t bits = entropy_bits(counts[type]);
    if (bits < lowest) {
      lowest = bits;
      best = filter_types[type];
    }
  }
  return best;
}

}  // namespace

// Chosen by measurement on photo-like, drawn and noise pictures, by two counts, the colours used
// and the share of pixels equal to the one on their left, and by the entropy of the bytes under
// each filter.
// - Drawn pictures (half their pixels or more repeat the left one) get no filter and the full
//   search of level 6: their long repeated strings shrink them to a fraction of any quicker
//   setting's size. The bytes' entropy does not tell which filter keeps those strings: the
//   filter it picks makes a drawn picture larger (the sample PAGES by a quarter).
// - Noise of few colours (16 or fewer) gets no filter, which predicts nothing there, and level 4
//   for filtered data: string matches, which pay where a pattern repeats (a dither, say), but
//   none of 5 bytes or fewer, the chance repeats of noise that cost more than their literals.
//   Packed, such a picture is a quarter of the bytes or fewer, so the search costs little.
// - Photo-like pictures, whose bytes have a markedly lower entropy under one of the predicting
//   filters than unfiltered, get that filter for every row, and deflate's run-length matching
//   alone: filtered, a smooth picture is mostly small differences, which Huffman codes shrink
//   and string matching hardly does.
// - The rest, noise of many colours, gets no filter and level 2: as small as level 6 there, or
//   smaller, in half the time or less.
Plan usual_plan(const PackedRows& rows) {
  const std::uint64_t pixels = std::uint64_t{rows.width()} * rows.height();
  if (2 * rows.repeats() >= pixels)
    return {every_row(rows, FilterType::none), {6, Z_DEFAULT_STRATEGY}};
  if (rows.colours() <= 16) return {every_row(rows, FilterType::none), {4, Z_FILTERED}};
  const FilterType filter = predicting_filter(rows);
  if (filter != FilterType::none) return {every_row(rows, filter), {6, Z_RLE}};
  return {every_row(rows, FilterType::none), {2, Z_DEFAULT_STRATEGY}};
}

}  // namespace png
