#include "png/optimal_deflate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "png/fixed_log2.hpp"
#include "png/huffman_lengths.hpp"

namespace png {
namespace {

constexpr std::size_t window = 32768;
constexpr unsigned min_match = 3, max_match = 258;
constexpr unsigned end_of_block = 256;
constexpr unsigned litlen_symbols = 286, distance_symbols = 30, length_symbols = 19;
constexpr std::int32_t bit = 256;  // costs are in bits x 256: a whole picture's fit in 31 bits
// How many earlier places with the same first three bytes each position looks at.
constexpr unsigned chain_limit = 512;
// Blocks: at most this many, each of at least this many symbols before it is cut.
constexpr unsigned most_blocks = 16, least_cut = 16;

// Deflate's length and distance codes: the first value of each, and its extra bits.
constexpr std::array<std::uint16_t, 29> length_base = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distance_base = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distance_extra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of the code of code lengths.
constexpr std::array<std::uint8_t, length_symbols> length_order = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The code of each length (0 to 28), and of each distance: of d - 1 below 256, else of 256 plus
// (d - 1) >> 7, since every code from 257 on spans a whole number of 128s.
struct CodeOf {
  std::array<std::uint8_t, max_match + 1> length{};
  std::array<std::uint8_t, 512> distance{};
  CodeOf() {
    for (unsigned code = 0; code < length_base.size(); ++code) {
      for (unsigned l = length_base[code];
           l < length_base[code] + (1u << length_extra[code]) && l <= max_match; ++l)
        length[l] = static_cast<std::uint8_t>(code);
    }
    for (unsigned code = 0; code < distance_base.size(); ++code) {
      for (unsigned d = distance_base[code]; d < distance_base[code] + (1u << distance_extra[code]);
           ++d) {
        const unsigned index = d - 1 < 256 ? d - 1 : 256 + ((d - 1) >> 7);
        distance[index] = static_cast<std::uint8_t>(code);
      }
    }
  }
};
const CodeOf code_of;

unsigned distance_code(unsigned distance) {
  return distance <= 256 ? code_of.distance[distance - 1]
                         : code_of.distance[256 + ((distance - 1) >> 7)];
}

// A literal byte (distance 0, the byte in `length`) or a match.
struct Symbol {
  std::uint16_t length;
  std::uint16_t distance;
};

struct Match {
  std::uint16_t length;
  std::uint16_t distance;
};

// For every position, its matches, each longer than the one before and at the nearest distance
// that gives its length: what any parse may take there.
class MatchTable {
 public:
  MatchTable(const unsigned char* data, std::size_t size);
  const Match* begin(std::size_t position) const { return matches_.data() + first_[position]; }
  const Match* end(std::size_t position) const { return matches_.data() + first_[position + 1]; }

 private:
  std::vector<std::uint32_t> first_;
  std::vector<Match> matches_;
};

MatchTable::MatchTable(const unsigned char* data, std::size_t size) : first_(size + 1) {
  constexpr unsigned hash_bits = 15;
  std::vector<std::int32_t> head(std::size_t{1} << hash_bits, -1), earlier(window, -1);
  // How many bytes from each position repeat its first: two places in runs of one byte match
  // over the shorter run at once.
  std::vector<std::uint16_t> same(size + 1, 0);
  for (std::size_t i = size; i-- > 0;) {
    same[i] = static_cast<std::uint16_t>(i + 1 < size && data[i + 1] == data[i]
                                             ? std::min<unsigned>(same[i + 1] + 1u, max_match)
                                             : 1);
  }
  for (std::size_t i = 0; i < size; ++i) {
    first_[i] = static_cast<std::uint32_t>(matches_.size());
    if (i + min_match > size) continue;
    const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(max_match, size - i));
    // In a run of one byte, the byte before gives the rest of the run; only places as far from
    // the end of a run of that byte match further, so those alone are chained together.
    const unsigned run = same[i] >= min_match ? same[i] : 0;
    const std::uint32_t key = std::uint32_t{data[i]} << 16 | data[i + 1] << 8 | data[i + 2];
    const std::uint32_t hash = (key ^ run << 24) * 2654435761u >> (32 - hash_bits);
    unsigned best = min_match - 1, chain = chain_limit;
    if (run != 0 && i > 0 && data[i - 1] == data[i]) {
      best = std::min(run, limit);
      matches_.push_back({static_cast<std::uint16_t>(best), 1});
    }
    for (std::int32_t p = best < limit ? head[hash] : -1;
         p >= 0 && i - static_cast<std::size_t>(p) <= window && chain-- > 0;
         p = earlier[static_cast<std::size_t>(p) & (window - 1)]) {
      const unsigned char* a = data + p;
      const unsigned char* b = data + i;
      if (a[best] != b[best]) continue;
      unsigned length = 0;
      if (a[0] == b[0]) {
        const unsigned run_a = same[static_cast<std::size_t>(p)], run_b = same[i];
        length = std::min({run_a, run_b, limit});
        // Runs of unequal lengths end the match where the shorter ends.
        if (run_a == run_b) {
          while (length < limit && a[length] == b[length]) ++length;
        }
      }
      if (length > best) {
        matches_.push_back({static_cast<std::uint16_t>(length),
                            static_cast<std::uint16_t>(i - static_cast<std::size_t>(p))});
        best = length;
        if (length == limit) break;
      }
    }
    earlier[i & (window - 1)] = head[hash];
    head[hash] = static_cast<std::int32_t>(i);
  }
  first_[size] = static_cast<std::uint32_t>(matches_.size());
}

// How often each symbol of a block is used.
struct Counts {
  std::array<std::uint32_t, litlen_symbols> litlen{};
  std::array<std::uint32_t, distance_symbols> distance{};
};

Counts counts_of(const Symbol* symbols, std::size_t count) {
  Counts counts;
  for (std::size_t i = 0; i < count; ++i) {
    const Symbol s = symbols[i];
    if (s.distance == 0) {
      ++counts.litlen[s.length];
    } else {
      ++counts.litlen[257 + code_of.length[s.length]];
      ++counts.distance[distance_code(s.distance)];
    }
  }
  counts.litlen[end_of_block] = 1;
  return counts;
}

// What each literal, length and distance costs under a code whose lengths follow the counts:
// log2 of all over its own (a symbol not used, as if used once), its extra bits besides.
struct Costs {
  std::array<std::int32_t, 256> literal;
  std::array<std::int32_t, max_match + 1> length;
  std::array<std::int32_t, distance_symbols> distance;
};

template <std::size_t n>
std::array<std::int32_t, n> symbol_costs(const std::array<std::uint32_t, n>& counts) {
  std::uint64_t all = 0;
  for (const std::uint32_t c : counts) all += c;
  const std::uint64_t log_all =
      log2_fixed(static_cast<std::uint32_t>(std::max<std::uint64_t>(all, 1)));
  std::array<std::int32_t, n> costs;
  for (std::size_t s = 0; s < n; ++s) {
    const std::uint64_t log_own = std::min(log_all, log2_fixed(std::max(counts[s], 1u)));
    costs[s] = static_cast<std::int32_t>((log_all - log_own) >> 8);
  }
  return costs;
}

Costs costs_of(const Counts& counts) {
  const auto litlen = symbol_costs(counts.litlen);
  const auto distance = symbol_costs(counts.distance);
  Costs costs;
  for (unsigned b = 0; b < 256; ++b) costs.literal[b] = litlen[b];
  for (unsigned l = 0; l <= max_match; ++l) {
    const unsigned code = code_of.length[l];
    costs.length[l] = litlen[257 + code] + length_extra[code] * bit;
  }
  for (unsigned code = 0; code < distance_symbols; ++code)
    costs.distance[code] = distance[code] + distance_extra[code] * bit;
  return costs;
}

// The parse of data[from, to) that costs least: each position reached the cheapest way, by a
// literal or by any length of a match at its nearest distance, then followed back from the end.
std::vector<Symbol> cheapest_parse(const unsigned char* data, const MatchTable& matches,
                                   std::size_t from, std::size_t to, const Costs& costs) {
  const std::size_t n = to - from;
  std::vector<std::int32_t> cost(n + 1, INT32_MAX);
  std::vector<std::uint32_t> step(n + 1);  // how each position is reached: length << 16 | distance
  cost[0] = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = from + j;
    const std::int32_t here = cost[j];
    const std::int32_t literal = here + costs.literal[data[i]];
    if (literal < cost[j + 1]) {
      cost[j + 1] = literal;
      step[j + 1] = std::uint32_t{1} << 16;
    }
    const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(max_match, to - i));
    unsigned length = min_match;
    for (const Match* m = matches.begin(i); m != matches.end(i) && length <= limit; ++m) {
      const unsigned top = std::min<unsigned>(m->length, limit);
      const std::int32_t at = here + costs.distance[distance_code(m->distance)];
      std::int32_t* const reach = cost.data() + j;
      std::uint32_t* const way = step.data() + j;
      // Without a branch, so that the compiler may try many lengths at once.
      for (; length <= top; ++length) {
        const std::int32_t c = at + costs.length[length];
        const bool cheaper = c < reach[length];
        reach[length] = cheaper ? c : reach[length];
        way[length] = cheaper ? length << 16 | m->distance : way[length];
      }
    }
  }
  std::vector<Symbol> symbols;
  for (std::size_t j = n; j > 0; j -= step[j] >> 16) {
    const unsigned distance = step[j] & 0xFFFF;
    symbols.push_back(
        {static_cast<std::uint16_t>(distance == 0 ? data[from + j - 1] : step[j] >> 16),
         static_cast<std::uint16_t>(distance)});
  }
  std::reverse(symbols.begin(), symbols.end());
  return symbols;
}

// The bits of one block under the dynamic code of its counts, and what that code is.
struct BlockCode {
  std::vector<std::uint8_t> litlen, distance;  // the code lengths
  std::vector<std::uint8_t> tokens, extras;    // the code lengths as symbols of their own code
  std::vector<std::uint8_t> length_lengths;    // that code's lengths
  unsigned litlen_count = 0, distance_count = 0, length_count = 0;
  std::uint64_t bits = 0;
};

// The code lengths of both codes as the symbols of the code of code lengths: repeats of the
// length before (16), runs of zeros (17, 18), each where allowed.
void tokens_of(const std::vector<std::uint8_t>& lengths, bool repeats, bool zeros, bool long_zeros,
               std::vector<std::uint8_t>& tokens, std::vector<std::uint8_t>& extras) {
  tokens.clear();
  extras.clear();
  auto add = [&](unsigned token, unsigned extra) {
    tokens.push_back(static_cast<std::uint8_t>(token));
    extras.push_back(static_cast<std::uint8_t>(extra));
  };
  for (std::size_t i = 0; i < lengths.size();) {
    const unsigned value = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      while (run >= 3 && (zeros || (long_zeros && run >= 11))) {
        const std::size_t k = long_zeros && run >= 11 ? std::min<std::size_t>(run, 138)
                                                      : std::min<std::size_t>(run, 10);
        if (k >= 11) {
          add(18, static_cast<unsigned>(k - 11));
        } else {
          add(17, static_cast<unsigned>(k - 3));
        }
        run -= k;
      }
    } else {
      add(value, 0);
      --run;
      while (repeats && run >= 3) {
        const std::size_t k = std::min<std::size_t>(run, 6);
        add(16, static_cast<unsigned>(k - 3));
        run -= k;
      }
    }
    for (; run > 0; --run) add(value, 0);
  }
}

constexpr std::array<std::uint8_t, length_symbols> token_extra_bits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                       0, 0, 0, 0, 0, 0, 2, 3, 7};

BlockCode dynamic_code(const Counts& counts) {
  BlockCode code;
  code.litlen =
      huffman_lengths(std::vector<std::uint32_t>(counts.litlen.begin(), counts.litlen.end()), 15);
  code.distance = huffman_lengths(
      std::vector<std::uint32_t>(counts.distance.begin(), counts.distance.end()), 15);
  // A code of one distance, or none, is given two, which every decoder takes.
  const auto used = std::count_if(code.distance.begin(), code.distance.end(),
                                  [](std::uint8_t l) { return l != 0; });
  if (used == 0) code.distance[0] = code.distance[1] = 1;
  if (used == 1) code.distance[code.distance[0] != 0 ? 1 : 0] = 1;
  code.litlen_count = 257;
  for (unsigned s = 257; s < litlen_symbols; ++s)
    if (code.litlen[s] != 0) code.litlen_count = s + 1;
  code.distance_count = 1;
  for (unsigned s = 1; s < distance_symbols; ++s)
    if (code.distance[s] != 0) code.distance_count = s + 1;
  std::vector<std::uint8_t> lengths(code.litlen.begin(), code.litlen.begin() + code.litlen_count);
  lengths.insert(lengths.end(), code.distance.begin(), code.distance.begin() + code.distance_count);

  std::uint64_t data_bits = 0;
  for (unsigned s = 0; s < litlen_symbols; ++s) {
    data_bits +=
        std::uint64_t{counts.litlen[s]} * (code.litlen[s] + (s > 256 ? length_extra[s - 257] : 0));
  }
  for (unsigned s = 0; s < distance_symbols; ++s)
    data_bits += std::uint64_t{counts.distance[s]} * (code.distance[s] + distance_extra[s]);

  // Of the eight ways to write the code lengths, the shortest.
  code.bits = UINT64_MAX;
  std::vector<std::uint8_t> tokens, extras;
  for (unsigned way = 0; way < 8; ++way) {
    tokens_of(lengths, way & 1, way & 2, way & 4, tokens, extras);
    std::vector<std::uint32_t> token_counts(length_symbols, 0);
    for (const std::uint8_t t : tokens) ++token_counts[t];
    if (std::count_if(token_counts.begin(), token_counts.end(),
                      [](std::uint32_t c) { return c != 0; }) < 2)
      ++token_counts[tokens[0] == 0 ? 1 : 0];  // a code of code lengths must be complete
    std::vector<std::uint8_t> length_lengths = huffman_lengths(token_counts, 7);
    unsigned length_count = 4;
    for (unsigned k = 0; k < length_symbols; ++k)
      if (length_lengths[length_order[k]] != 0) length_count = std::max(length_count, k + 1);
    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * length_count + data_bits;
    for (const std::uint8_t t : tokens) bits += length_lengths[t] + token_extra_bits[t];
    if (bits < code.bits) {
      code.bits = bits;
      code.tokens = tokens;
      code.extras = extras;
      code.length_lengths = length_lengths;
      code.length_count = length_count;
    }
  }
  return code;
}

std::uint64_t dynamic_bits(const Symbol* symbols, std::size_t count) {
  return dynamic_code(counts_of(symbols, count)).bits;
}

// The parse of data[from, to) refined `passes` times, each under the code of the one before,
// starting from `counts`: the one whose dynamic block is shortest.
std::vector<Symbol> refined_parse(const unsigned char* data, const MatchTable& matches,
                                  std::size_t from, std::size_t to, Counts counts,
                                  unsigned passes) {
  std::vector<Symbol> best;
  std::uint64_t best_bits = UINT64_MAX, last_bits = UINT64_MAX;
  for (unsigned pass = 0; pass < passes; ++pass) {
    std::vector<Symbol> symbols = cheapest_parse(data, matches, from, to, costs_of(counts));
    counts = counts_of(symbols.data(), symbols.size());
    const std::uint64_t bits = dynamic_code(counts).bits;
    if (bits < best_bits) {
      best_bits = bits;
      best = std::move(symbols);
    }
    if (bits == last_bits) break;  // the parse no longer changes its code
    last_bits = bits;
  }
  return best;
}

// Where the parse is best cut into blocks: each cut at the symbol that makes the two parts'
// blocks the shortest, kept where they are shorter than the one block, the longest block cut
// first. The cut is looked for at nine places, then among the nine around the best, and so on.
std::vector<std::size_t> block_cuts(const std::vector<Symbol>& symbols) {
  std::vector<std::size_t> cuts = {0, symbols.size()};
  std::vector<bool> done(1, false);  // of the block starting at each cut
  auto cost_at = [&](std::size_t from, std::size_t at, std::size_t to) {
    return dynamic_bits(symbols.data() + from, at - from) +
           dynamic_bits(symbols.data() + at, to - at);
  };
  while (cuts.size() - 1 < most_blocks) {
    std::size_t pick = SIZE_MAX, longest = 0;
    for (std::size_t b = 0; b + 1 < cuts.size(); ++b) {
      if (!done[b] && cuts[b + 1] - cuts[b] > longest) {
        longest = cuts[b + 1] - cuts[b];
        pick = b;
      }
    }
    if (pick == SIZE_MAX || longest < least_cut) break;
    const std::size_t from = cuts[pick], to = cuts[pick + 1];
    std::size_t low = from + 1, high = to - 1, best_at = low;
    std::uint64_t best = UINT64_MAX;
    while (high - low > 9) {
      std::size_t points[9];
      unsigned best_point = 0;
      std::uint64_t point_best = UINT64_MAX;
      for (unsigned k = 0; k < 9; ++k) {
        points[k] = low + (high - low) * (k + 1) / 10;
        const std::uint64_t c = cost_at(from, points[k], to);
        if (c < point_best) {
          point_best = c;
          best_point = k;
        }
      }
      if (point_best < best) {
        best = point_best;
        best_at = points[best_point];
      }
      const std::size_t new_low = best_point == 0 ? low : points[best_point - 1];
      const std::size_t new_high = best_point == 8 ? high : points[best_point + 1];
      low = new_low;
      high = new_high;
    }
    for (std::size_t at = low; at <= high; ++at) {
      const std::uint64_t c = cost_at(from, at, to);
      if (c < best) {
        best = c;
        best_at = at;
      }
    }
    if (best >= dynamic_bits(symbols.data() + from, to - from)) {
      done[pick] = true;
      continue;
    }
    cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(pick) + 1, best_at);
    done.insert(done.begin() + static_cast<std::ptrdiff_t>(pick) + 1, false);
  }
  return cuts;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
  void put(std::uint32_t bits, unsigned count) {
    buffer_ |= std::uint64_t{bits} << pending_;
    pending_ += count;
    while (pending_ >= 8) {
      out_.push_back(static_cast<unsigned char>(buffer_));
      buffer_ >>= 8;
      pending_ -= 8;
    }
  }
  void finish() {
    if (pending_ > 0) out_.push_back(static_cast<unsigned char>(buffer_));
    buffer_ = 0;
    pending_ = 0;
  }

 private:
  std::vector<unsigned char>& out_;
  std::uint64_t buffer_ = 0;
  unsigned pending_ = 0;
};

// Deflate's fixed code: literals 0-143 in 8 bits, 144-255 in 9, the end and lengths 256-279 in 7,
// 280-287 in 8; every distance in 5.
std::vector<std::uint8_t> fixed_litlen() {
  std::vector<std::uint8_t> lengths(288, 8);
  std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
  std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
  return lengths;
}

std::uint64_t fixed_bits(const Counts& counts) {
  static const std::vector<std::uint8_t> litlen = fixed_litlen();
  std::uint64_t bits = 3;
  for (unsigned s = 0; s < litlen_symbols; ++s)
    bits += std::uint64_t{counts.litlen[s]} * (litlen[s] + (s > 256 ? length_extra[s - 257] : 0));
  for (unsigned s = 0; s < distance_symbols; ++s)
    bits += std::uint64_t{counts.distance[s]} * (5 + distance_extra[s]);
  return bits;
}

void write_symbols(BitWriter& out, const std::vector<Symbol>& symbols,
                   const std::vector<std::uint8_t>& litlen,
                   const std::vector<std::uint8_t>& distance) {
  const std::vector<std::uint16_t> litlen_codes = canonical_codes(litlen);
  const std::vector<std::uint16_t> distance_codes = canonical_codes(distance);
  for (const Symbol s : symbols) {
    if (s.distance == 0) {
      out.put(litlen_codes[s.length], litlen[s.length]);
      continue;
    }
    const unsigned lc = code_of.length[s.length];
    out.put(litlen_codes[257 + lc], litlen[257 + lc]);
    out.put(s.length - length_base[lc], length_extra[lc]);
    const unsigned dc = distance_code(s.distance);
    out.put(distance_codes[dc], distance[dc]);
    out.put(s.distance - distance_base[dc], distance_extra[dc]);
  }
  out.put(litlen_codes[end_of_block], litlen[end_of_block]);
}

void write_block(BitWriter& out, const std::vector<Symbol>& symbols, bool last) {
  const Counts counts = counts_of(symbols.data(), symbols.size());
  const BlockCode code = dynamic_code(counts);
  if (fixed_bits(counts) <= code.bits) {
    out.put(last ? 1 : 0, 1);
    out.put(1, 2);
    write_symbols(out, symbols, fixed_litlen(), std::vector<std::uint8_t>(30, 5));
    return;
  }
  out.put(last ? 1 : 0, 1);
  out.put(2, 2);
  out.put(code.litlen_count - 257, 5);
  out.put(code.distance_count - 1, 5);
  out.put(code.length_count - 4, 4);
  for (unsigned k = 0; k < code.length_count; ++k) out.put(code.length_lengths[length_order[k]], 3);
  const std::vector<std::uint16_t> token_codes = canonical_codes(code.length_lengths);
  for (std::size_t i = 0; i < code.tokens.size(); ++i) {
    const unsigned t = code.tokens[i];
    out.put(token_codes[t], code.length_lengths[t]);
    out.put(code.extras[i], token_extra_bits[t]);
  }
  std::vector<std::uint8_t> litlen(code.litlen.begin(), code.litlen.end());
  write_symbols(out, symbols, litlen, code.distance);
}

// The parse that takes the longest match at every position: the first code's counts.
std::vector<Symbol> longest_parse(const unsigned char* data, const MatchTable& matches,
                                  std::size_t size) {
  std::vector<Symbol> symbols;
  for (std::size_t i = 0; i < size;) {
    if (matches.begin(i) == matches.end(i)) {
      symbols.push_back({data[i], 0});
      ++i;
      continue;
    }
    const Match m = matches.end(i)[-1];
    symbols.push_back({m.length, m.distance});
    i += m.length;
  }
  return symbols;
}

std::uint32_t adler32(const unsigned char* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    const std::size_t n = std::min<std::size_t>(size, 5552);
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    data += n;
    size -= n;
  }
  return b << 16 | a;
}

}  // namespace

std::vector<unsigned char> optimal_zlib_stream(const unsigned char* data, std::size_t size,
                                               unsigned passes) {
  const MatchTable matches(data, size);
  const std::vector<Symbol> first = longest_parse(data, matches, size);
  const std::vector<Symbol> whole =
      refined_parse(data, matches, 0, size, counts_of(first.data(), first.size()), passes);
  const std::vector<std::size_t> cuts = block_cuts(whole);

  std::vector<unsigned char> stream = {0x78, 0xDA};  // deflate, 32 KB window, the strongest level
  BitWriter out(stream);
  std::size_t position = 0;
  for (std::size_t b = 0; b + 1 < cuts.size(); ++b) {
    std::size_t end = position;
    for (std::size_t s = cuts[b]; s < cuts[b + 1]; ++s)
      end += whole[s].distance == 0 ? 1 : whole[s].length;
    const Counts counts = counts_of(whole.data() + cuts[b], cuts[b + 1] - cuts[b]);
    std::vector<Symbol> block = refined_parse(data, matches, position, end, counts, passes);
    std::vector<Symbol> cut(whole.begin() + static_cast<std::ptrdiff_t>(cuts[b]),
                            whole.begin() + static_cast<std::ptrdiff_t>(cuts[b + 1]));
    if (dynamic_bits(cut.data(), cut.size()) <= dynamic_bits(block.data(), block.size()))
      block = cut;
    write_block(out, block, b + 2 == cuts.size());
    position = end;
  }
  out.finish();
  const std::uint32_t sum = adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(static_cast<unsigned char>(sum >> shift));
  return stream;
}

}  // namespace png
