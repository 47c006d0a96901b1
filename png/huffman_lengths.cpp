#include "png/huffman_lengths.hpp"

#include <algorithm>
#include <numeric>

namespace png {

// Package-merge: level `limit - 1` holds the symbols by weight; each level above, the symbols and
// the packages of two items of the level below, merged by weight, at most 2n - 2 of them. The
// 2n - 2 lightest items of the top level are taken; a package taken takes its two items below,
// which are always the lightest of their level, and a symbol's length is how many levels take it.
std::vector<std::uint8_t> huffman_lengths(const std::vector<std::uint32_t>& counts,
                                          unsigned limit) {
  std::vector<std::uint8_t> lengths(counts.size(), 0);
  std::vector<std::uint32_t> used;
  for (std::uint32_t s = 0; s < counts.size(); ++s) {
    if (counts[s] != 0) used.push_back(s);
  }
  if (used.size() == 1) lengths[used[0]] = 1;
  if (used.size() <= 1) return lengths;
  // By weight, of equals the lower symbol first, so that every system makes the same code.
  std::stable_sort(used.begin(), used.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return counts[a] < counts[b]; });
  const std::size_t n = used.size(), most = 2 * n - 2;

  // Each level: its items' weights, and whether each is a symbol (true) or a package.
  std::vector<std::vector<std::uint64_t>> weights(limit);
  std::vector<std::vector<bool>> symbol(limit);
  for (std::size_t i = 0; i < n; ++i) {
    weights[limit - 1].push_back(counts[used[i]]);
    symbol[limit - 1].push_back(true);
  }
  for (unsigned level = limit - 1; level-- > 0;) {
    const std::vector<std::uint64_t>& below = weights[level + 1];
    std::size_t leaf = 0, pair = 0;
    while (weights[level].size() < most && (leaf < n || pair + 1 < below.size())) {
      const bool has_pair = pair + 1 < below.size();
      const std::uint64_t package = has_pair ? below[pair] + below[pair + 1] : 0;
      if (leaf < n && (!has_pair || counts[used[leaf]] <= package)) {
        weights[level].push_back(counts[used[leaf++]]);
        symbol[level].push_back(true);
      } else {
        weights[level].push_back(package);
        symbol[level].push_back(false);
        pair += 2;
      }
    }
  }
  std::size_t take = most;
  for (unsigned level = 0; level < limit && take > 0; ++level) {
    std::size_t symbols = 0;
    for (std::size_t i = 0; i < take; ++i) symbols += symbol[level][i];
    for (std::size_t i = 0; i < symbols; ++i) ++lengths[used[i]];
    take = 2 * (take - symbols);
  }
  return lengths;
}

std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  unsigned longest = 0;
  for (const std::uint8_t length : lengths) longest = std::max<unsigned>(longest, length);
  std::vector<std::uint32_t> of_length(longest + 1, 0), next(longest + 2, 0);
  for (const std::uint8_t length : lengths) ++of_length[length];
  of_length[0] = 0;
  for (unsigned bits = 1; bits <= longest; ++bits)
    next[bits] = (next[bits - 1] + of_length[bits - 1]) << 1;
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const unsigned length = lengths[s];
    if (length == 0) continue;
    const std::uint32_t code = next[length]++;
    std::uint32_t reversed = 0;
    for (unsigned bit = 0; bit < length; ++bit)
      reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
  return codes;
}

}  // namespace png
