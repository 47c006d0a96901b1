// A deflate of the smallest mode's own, for the picture that already compresses best: slower than
// libdeflate's strongest level, and smaller. Every position's matches are found once; then the
// parse that costs least under the code of the parse before is found again and again; the
// best parse is cut into blocks where a code of its own costs less than one code for both parts,
// and each block is parsed again under its own code.
#pragma once

#include <cstddef>
#include <vector>

namespace png {

// The longest data it compresses: a picture's scanlines are at most 294 912 bytes (32 768 rows of
// 8 pixels and their filter bytes).
inline constexpr std::size_t max_optimal_size = 393216;

// The zlib stream of `size` bytes at `data`, the parse refined `passes` times (once at least);
// empty where `size` is above max_optimal_size.
std::vector<unsigned char> optimal_zlib_stream(const unsigned char* data, std::size_t size,
                                               unsigned passes);

}  // namespace png
