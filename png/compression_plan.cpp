#include "png/compression_plan.hpp"

#include <algorithm>

namespace png {
namespace {

// The filter type, of the five, whose bytes over every fourth row have the lowest entropy (the
// lower type of equals): the one that predicts the picture best, for run-length matching.
FilterType lowest_entropy_filter(const PackedRows& rows) {
  const auto counts = counts_under_each_filter(rows, 4);
  FilterType best = FilterType::none;
  std::uint64_t lowest = UINT64_MAX;
  for (unsigned type = 0; type < counts.size(); ++type) {
    const std::uint64_t bits = entropy_bits(counts[type]);
    if (bits < lowest) {
      lowest = bits;
      best = filter_types[type];
    }
  }
  return best;
}

// The zlib stream that IDAT chunks carry, without their framing: of the three writes of each
// chunk (length and type, data, CRC), the data.
class StreamOnly final : public platform::ByteSink {
 public:
  void write(const unsigned char* data, std::size_t size) override {
    if (writes_++ % 3 == 1) bytes.insert(bytes.end(), data, data + size);
  }
  std::vector<unsigned char> bytes;

 private:
  unsigned writes_ = 0;
};

// The whole picture compressed under `candidate`, as a plan that holds its stream.
Plan compressed_whole(const PackedRows& rows, const Candidate& candidate) {
  StreamOnly stream;
  Plan plan{every_row(rows, candidate.filter), candidate.compression};
  {
    IdatStream idat(stream, candidate.compression);
    platform::NoProgress none;
    RowCount uncounted(1, none);
    if (!deflate_rows(idat, rows, plan, uncounted)) return plan;  // without a stream
  }
  plan.stream = std::move(stream.bytes);
  return plan;
}

// How far the sample's winner is to be ahead of the plain stream, in parts of the plain sample's
// length: a third or more, and it is taken; less than a fifth, and the plain stream is; between
// them, the whole picture is compressed both ways, but for run-length matching, which is taken.
// A drawn picture's strings may repeat farther apart than the sample's bands, which lets a filter
// that gains a little on the sample lose on the whole; run-length matching's gain is the Huffman
// codes' on small differences, alike all over a smooth picture.
constexpr std::uint64_t sure_part = 3, doubtful_part = 5;

}  // namespace

// Level 6's string search is measured at level 3, which ranks the filters alike on the
// pictures measured in half the time.
constexpr int sample_level = 3;

// One band of rows of about 16 KB for every 256 KB of the picture, spread evenly over it: a
// sixteenth of the bytes of a 320x819 picture, a quarter of a 64 KB screen, and the whole of a
// picture of 16 KB or less.
std::vector<std::uint16_t> sample_rows(const PackedRows& rows) {
  const std::size_t scanline = 1 + rows.row_size();
  const std::size_t all = scanline * rows.height();
  const std::size_t band =
      std::min<std::size_t>(rows.height(), (sample_band + scanline - 1) / scanline);
  const std::size_t bands = std::max<std::size_t>(1, all / (16 * sample_band));
  std::vector<std::uint16_t> sample;
  for (std::size_t k = 0; k < bands; ++k) {
    const std::size_t middle = (2 * k + 1) * rows.height() / (2 * bands);
    const std::size_t first = std::min(rows.height() - band, middle - std::min(middle, band / 2));
    for (std::size_t y = first; y < first + band; ++y)
      sample.push_back(static_cast<std::uint16_t>(y));
  }
  return sample;
}

std::uint64_t sample_length(const PackedRows& rows, const std::vector<std::uint16_t>& sample,
                            FilterType filter, Compression compression) {
  Discard discard;
  IdatStream idat(
      discard,
      {compression.level == 6 && compression.strategy != Z_RLE ? sample_level : compression.level,
       compression.strategy});
  const platform::Block scanline = platform::obtain_block(1 + rows.row_size());
  for (const std::uint16_t y : sample) {
    filter_row(filter, rows, y, scanline.get());
    idat.add(scanline.get(), 1 + rows.row_size());
  }
  idat.finish();
  return idat.failed() ? UINT64_MAX : idat.stream_length();
}

namespace {

// The string matching filters take the most time of all the measures. None is measured where
// stored blocks are the shortest so far (data that does not compress, unfiltered or under the
// filter that predicts it best); Sub and Paeth are not where run-length matching takes a fifth
// off the plain stream, as it is taken, and is an eighth shorter than Up: on the smooth pictures
// measured they were then never shorter than run-length matching.
constexpr std::uint64_t ahead_part = 8;

}  // namespace

// Chosen by measurement: each setting worth trying compresses the same sample of rows, and the
// shortest stream wins, the earlier of equals. The first is the plain stream (no filter, level
// 6): no other is taken unless it takes a fifth off the sample's stream, and, unless it takes a
// third off, the whole picture's too (both streams kept, the shorter written). The others:
// - stored blocks, level 0, for data that does not compress: shorter than deflate's blocks of
//   literals there, and at once; taken on the sample alone;
// - unless half the pixels or more repeat the left one (a drawn picture, whose long repeated
//   strings only string matching finds), the filter whose bytes have the lowest entropy under
//   run-length matching alone: filtered, a smooth picture is mostly small differences, which
//   Huffman codes shrink and string matching hardly does;
// - Up, Sub and Paeth at level 6: the filters that keep a drawn picture's strings (a wide or a
//   narrow screen, lines that repeat the one above) and shrink a smooth one; measured last, and
//   not at all where the others are well ahead (see above).
Plan usual_plan(const PackedRows& rows) {
  const std::vector<std::uint16_t> sample = sample_rows(rows);
  const Candidate plain{FilterType::none, {6, Z_DEFAULT_STRATEGY}};
  const std::uint64_t plain_length = sample_length(rows, sample, plain.filter, plain.compression);
  Candidate best = plain;
  std::uint64_t shortest = plain_length;
  const auto measure = [&](const Candidate& candidate) {
    const std::uint64_t length =
        sample_length(rows, sample, candidate.filter, candidate.compression);
    if (length < shortest) {
      shortest = length;
      best = candidate;
    }
    return length;
  };
  measure({FilterType::none, {0, Z_DEFAULT_STRATEGY}});
  // Only the time of a measure that would lose hangs on this bound: on pictures at it (pairs of
  // equal pixels), run-length matching, measured, loses to string matching every time.
  if (rows.smooth()) measure({lowest_entropy_filter(rows), {6, Z_RLE}});
  if (best.compression.level != 0) {
    const bool runs = best.compression.strategy == Z_RLE &&
                      shortest <= plain_length - plain_length / doubtful_part;
    const std::uint64_t runs_length = shortest;
    const std::uint64_t up = measure({FilterType::up, {6, Z_DEFAULT_STRATEGY}});
    if (!runs || runs_length + runs_length / ahead_part >= up) {
      for (const FilterType filter : {FilterType::sub, FilterType::paeth})
        measure({filter, {6, Z_DEFAULT_STRATEGY}});
    }
  }
  // A candidate takes the lead only when strictly shorter.
  const bool plain_best = shortest == plain_length;
  const bool sure = best.compression.level == 0 ||
                    shortest <= plain_length - plain_length / sure_part ||
                    (best.compression.strategy == Z_RLE &&
                     shortest <= plain_length - plain_length / doubtful_part);
  if (plain_best || sure) return {every_row(rows, best.filter), best.compression};
  if (shortest > plain_length - plain_length / doubtful_part)
    return {every_row(rows, plain.filter), plain.compression};
  Plan winner = compressed_whole(rows, best), plain_whole = compressed_whole(rows, plain);
  if (winner.stream.empty() || plain_whole.stream.empty()) return plain_whole;
  return winner.stream.size() < plain_whole.stream.size() ? winner : plain_whole;
}

}  // namespace png
