// Huffman code lengths of at most a given number of bits, as deflate's blocks need them (15 for
// literals, lengths and distances, 7 for the code of code lengths), and their canonical codes.
#pragma once

#include <cstdint>
#include <vector>

namespace png {

// The lengths, in bits, of the code that costs least for symbols used `counts` times, none longer
// than `limit`: 0 for a symbol not used, 1 for a symbol used alone. Found by package-merge, so
// that the code is the best one within the limit, not one cut down to it.
std::vector<std::uint8_t> huffman_lengths(const std::vector<std::uint32_t>& counts, unsigned limit);

// The canonical code of each length (the shorter codes first, of equals the lower symbol first),
// its bits reversed, as deflate writes them lowest bit first.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths);

}  // namespace png
