#include "png/deflate_block.hpp"

#include <algorithm>

#include "png/huffman_lengths.hpp"

namespace png {
namespace {

constexpr unsigned length_symbols = 19;  // of the code of code lengths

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

// Made while compiling, so that starting a program costs nothing.
constexpr CodeOf code_tables() {
  CodeOf code{};
  for (unsigned c = 0; c < length_base.size(); ++c) {
    for (unsigned l = length_base[c];
         l < length_base[c] + (1u << length_extra[c]) && l <= max_match; ++l)
      code.length[l] = static_cast<std::uint8_t>(c);
  }
  for (unsigned c = 0; c < distance_base.size(); ++c) {
    for (unsigned d = distance_base[c]; d < distance_base[c] + (1u << distance_extra[c]); ++d)
      code.distance[d - 1 < 256 ? d - 1 : 256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(c);
  }
  return code;
}

}  // namespace

constinit const CodeOf code_of = code_tables();

unsigned length_extra_bits(unsigned code) {
  return length_extra[code];
}
unsigned distance_extra_bits(unsigned code) {
  return distance_extra[code];
}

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

namespace {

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

// The code lengths of both codes for these counts, each within deflate's 15 bits.
void code_lengths(const Counts& counts, BlockCode& code) {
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
}

// The bits of the block's symbols and their extra bits under code lengths `litlen` and
// `distance`, the dynamic code's or the fixed one's.
std::uint64_t data_bits(const Counts& counts, const std::vector<std::uint8_t>& litlen,
                        const std::vector<std::uint8_t>& distance) {
  std::uint64_t bits = 0;
  for (unsigned s = 0; s < litlen_symbols; ++s)
    bits += std::uint64_t{counts.litlen[s]} * (litlen[s] + (s > 256 ? length_extra[s - 257] : 0));
  for (unsigned s = 0; s < distance_symbols; ++s)
    bits += std::uint64_t{counts.distance[s]} * (distance[s] + distance_extra[s]);
  return bits;
}

// Of the eight ways to write the code lengths (with or without each of 16, 17 and 18), the
// shortest, kept in `code` with the header's bits.
void shortest_header(BlockCode& code) {
  std::vector<std::uint8_t> lengths(code.litlen.begin(), code.litlen.begin() + code.litlen_count);
  lengths.insert(lengths.end(), code.distance.begin(), code.distance.begin() + code.distance_count);
  std::uint64_t shortest = UINT64_MAX;
  std::vector<std::uint8_t> tokens, extras;
  for (unsigned way = 0; way < 8; ++way) {
    tokens_of(lengths, way & 1, way & 2, way & 4, tokens, extras);
    std::vector<std::uint32_t> token_counts(length_symbols, 0);
    for (const std::uint8_t t : tokens) ++token_counts[t];
    // A code of code lengths must be complete, so one of a single symbol is given a second. (The
    // lengths of 257 literals or more always make two tokens at least; this is a safeguard.)
    if (std::count_if(token_counts.begin(), token_counts.end(),
                      [](std::uint32_t c) { return c != 0; }) < 2)
      ++token_counts[tokens[0] == 0 ? 1 : 0];
    std::vector<std::uint8_t> length_lengths = huffman_lengths(token_counts, 7);
    unsigned length_count = 4;
    for (unsigned k = 0; k < length_symbols; ++k)
      if (length_lengths[length_order[k]] != 0) length_count = std::max(length_count, k + 1);
    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * length_count;
    for (const std::uint8_t t : tokens) bits += length_lengths[t] + token_extra_bits[t];
    if (bits < shortest) {
      shortest = bits;
      code.tokens = tokens;
      code.extras = extras;
      code.length_lengths = length_lengths;
      code.length_count = length_count;
    }
  }
  code.bits += shortest;
}

BlockCode dynamic_code(const Counts& counts) {
  BlockCode code;
  code_lengths(counts, code);
  code.bits = data_bits(counts, code.litlen, code.distance);
  shortest_header(code);
  return code;
}

// Deflate's fixed code: literals 0-143 in 8 bits, 144-255 in 9, the end and lengths 256-279 in 7,
// 280-287 in 8; every distance in 5.
struct FixedCode {
  std::vector<std::uint8_t> litlen, distance;
  FixedCode() : litlen(288, 8), distance(distance_symbols, 5) {
    std::fill(litlen.begin() + 144, litlen.begin() + 256, 9);
    std::fill(litlen.begin() + 256, litlen.begin() + 280, 7);
  }
};

const FixedCode& fixed_code() {
  static const FixedCode code;
  return code;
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

}  // namespace

std::uint64_t dynamic_bits(const Counts& counts) {
  return dynamic_code(counts).bits;
}

void write_block(BitWriter& out, const std::vector<Symbol>& symbols, bool last) {
  const Counts counts = counts_of(symbols.data(), symbols.size());
  const BlockCode code = dynamic_code(counts);
  const FixedCode& fixed = fixed_code();
  const bool fixed_shorter = 3 + data_bits(counts, fixed.litlen, fixed.distance) <= code.bits;
  out.put(last ? 1 : 0, 1);
  out.put(fixed_shorter ? 1 : 2, 2);  // the block's type
  if (fixed_shorter) {
    write_symbols(out, symbols, fixed.litlen, fixed.distance);
    return;
  }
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
  write_symbols(out, symbols, code.litlen, code.distance);
}

}  // namespace png
