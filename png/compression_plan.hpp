// How glt2png compresses a picture by default: a filter and deflate's settings, chosen by
// compressing a sample of the picture's rows under each setting worth trying.
#pragma once

#include <cstdint>
#include <vector>

#include "png/packed_rows.hpp"
#include "png/row_deflate.hpp"

namespace png {

// The sample is made of bands of rows of this many bytes at least.
inline constexpr std::size_t sample_band = 16384;

struct Candidate {
  FilterType filter;  // for every row
  Compression compression;
};

Plan usual_plan(const PackedRows& rows);

// The plan's parts: the rows it measures, and the zlib stream's length of the sample under one
// setting.
std::vector<std::uint16_t> sample_rows(const PackedRows& rows);
std::uint64_t sample_length(const PackedRows& rows, const std::vector<std::uint16_t>& sample,
                            FilterType filter, Compression compression);

}  // namespace png
