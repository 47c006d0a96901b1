// PNG's five filter types for a row of packed palette pixels, where each byte is predicted from
// the byte on its left (a), the one above (b) and the one above-left (c), and the filtered byte
// is the difference, modulo 256. The row on top of the picture has zeros above it, as has the
// first byte on its left. How alike the filtered bytes are is told by their entropy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/packed_rows.hpp"

namespace png {

enum class FilterType : unsigned char { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };
inline constexpr std::array<FilterType, 5> filter_types = {
    FilterType::none, FilterType::sub, FilterType::up, FilterType::average, FilterType::paeth};

// The longest row: 2040 pixels of a byte each.
inline constexpr std::size_t max_row_size = 2040;

// The scanline: the type's byte, then `size` (at most max_row_size) filtered bytes of `row`;
// `above` is the row above unfiltered, or nullptr on the top row.
void filter_row(FilterType type, const unsigned char* row, const unsigned char* above,
                std::size_t size, unsigned char* scanline);

// Row y of the rows so.
void filter_row(FilterType type, const PackedRows& rows, std::uint16_t y, unsigned char* scanline);

// How many of each byte value.
using ByteCounts = std::array<std::uint32_t, 256>;

// The bits the bytes counted would take at their entropy, as a fixed-point number with 16
// fraction bits, worked out in integers alone, so that every system makes the same choice.
std::uint64_t entropy_bits(const ByteCounts& counts);

// The bytes under each filter type of every `every`th row from the top, counted in one pass.
std::array<ByteCounts, 5> counts_under_each_filter(const PackedRows& rows, unsigned every);

// For each row, the filter type whose bytes have the lowest entropy: of equals, the lower type,
// or with `higher_of_equals` the higher.
std::vector<FilterType> filter_per_row(const PackedRows& rows, bool higher_of_equals = false);

}  // namespace png
