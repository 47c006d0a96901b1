/*
 * Turns packed rows into PNG scanlines and scores filter types by the entropy of the bytes they
 * give. filter_row picks one loop for the type and writes the type's byte in front of the result.
 * Both functions that compare types filter a row into a scratch scanline and count its bytes from
 * index 1 on. counts_under_each_filter adds the counts up over the rows, while filter_per_row
 * turns them into bits row by row and keeps the lowest.
 */
#include "png/row_filter.hpp"

#include <cstdlib>
#include <cstring>

#include "png/fixed_log2.hpp"

namespace png {
namespace {

// Picks the neighbour nearest to a + b - c, ties going to a, then b, as PNG requires. With a = 10,
// b = 20, c = 15 the sum is 15, the distances are 5, 5 and 0, and c wins.
unsigned paeth(unsigned a, unsigned b, unsigned c) {
  const int p = static_cast<int>(a + b) - static_cast<int>(c);
  const int pa = std::abs(p - static_cast<int>(a));
  const int pb = std::abs(p - static_cast<int>(b));
  const int pc = std::abs(p - static_cast<int>(c));
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

template <FilterType type>
unsigned predict(unsigned a, unsigned b, unsigned c) {
  if constexpr (type == FilterType::sub) return a;
  if constexpr (type == FilterType::up) return b;
  if constexpr (type == FilterType::average) return (a + b) / 2;
  if constexpr (type == FilterType::paeth) return paeth(a, b, c);
  return 0;
}

// One loop for each type, so that none decides the type again at every byte, each byte on its
// own, so that the compiler may do many at once.
template <FilterType type>
void filter_bytes(const unsigned char* row, const unsigned char* above, std::size_t size,
                  unsigned char* out) {
  if (size == 0) return;
  // The first byte stands outside the loop, where row[i - 1] would read before the row.
  out[0] = static_cast<unsigned char>(row[0] - predict<type>(0, above[0], 0));
  for (std::size_t i = 1; i < size; ++i) {
    out[i] = static_cast<unsigned char>(row[i] - predict<type>(row[i - 1], above[i], above[i - 1]));
  }
}

void count_bytes(const unsigned char* bytes, std::size_t size, ByteCounts& counts) {
  for (std::size_t i = 0; i < size; ++i) ++counts[bytes[i]];
}

}  // namespace

void filter_row(FilterType type, const unsigned char* row, const unsigned char* above,
                std::size_t size, unsigned char* scanline) {
  static const std::array<unsigned char, max_row_size> zeros{};  // above the top row
  if (above == nullptr) above = zeros.data();
  scanline[0] = static_cast<unsigned char>(type);
  unsigned char* out = scanline + 1;
  switch (type) {
    case FilterType::none:
      std::memcpy(out, row, size);
      return;
    case FilterType::sub:
      return filter_bytes<FilterType::sub>(row, above, size, out);
    case FilterType::up:
      return filter_bytes<FilterType::up>(row, above, size, out);
    case FilterType::average:
      return filter_bytes<FilterType::average>(row, above, size, out);
    case FilterType::paeth:
      return filter_bytes<FilterType::paeth>(row, above, size, out);
  }
}

void filter_row(FilterType type, const PackedRows& rows, std::uint16_t y, unsigned char* scanline) {
  filter_row(type, rows.row(y), y > 0 ? rows.row(y - 1) : nullptr, rows.row_size(), scanline);
}

// N x log2 N - sum of n x log2 n over the values counted, N the count of all.
std::uint64_t entropy_bits(const ByteCounts& counts) {
  // Four bytes of two values, two each: 4 x 2 - (2 x 1 + 2 x 1) = 4 bits, held as 4 x 65 536.
  std::uint64_t all = 0, sum = 0;
  for (const std::uint32_t n : counts) {
    if (n == 0) continue;
    all += n;
    sum += n * log2_fixed(n);
  }
  // No bytes give 0, without asking for the logarithm of 0.
  return all == 0 ? 0 : all * log2_fixed(static_cast<std::uint32_t>(all)) - sum;
}

std::array<ByteCounts, 5> counts_under_each_filter(const PackedRows& rows, unsigned every) {
  std::array<ByteCounts, 5> counts{};
  std::array<unsigned char, 1 + max_row_size> scanline;
  // A 16-bit y could wrap past the last row and begin again; `every` must be at least 1.
  for (std::uint32_t y = 0; y < rows.height(); y += every) {
    for (const FilterType type : filter_types) {
      filter_row(type, rows, static_cast<std::uint16_t>(y), scanline.data());
      count_bytes(scanline.data() + 1, rows.row_size(), counts[static_cast<unsigned>(type)]);
    }
  }
  return counts;
}

std::vector<FilterType> filter_per_row(const PackedRows& rows, bool higher_of_equals) {
  std::vector<FilterType> types(rows.height());
  std::array<unsigned char, 1 + max_row_size> scanline;
  for (std::uint16_t y = 0; y < rows.height(); ++y) {
    std::uint64_t lowest = UINT64_MAX;
    for (const FilterType type : filter_types) {
      filter_row(type, rows, y, scanline.data());
      ByteCounts counts{};
      count_bytes(scanline.data() + 1, rows.row_size(), counts);
      const std::uint64_t bits = entropy_bits(counts);
      // Types are tried from the lowest number up, so `<` keeps the lower of equals and the
      // equality test lets the later one take over.
      if (bits < lowest || (higher_of_equals && bits == lowest)) {
        lowest = bits;
        types[y] = type;
      }
    }
  }
  return types;
}

}  // namespace png
