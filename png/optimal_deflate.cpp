#include "png/optimal_deflate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <zlib.h>

#include "png/deflate_block.hpp"
#include "png/fixed_log2.hpp"

namespace png {
namespace {

constexpr std::size_t window = 32768;
// Costs are in bits x 256. No position costs more than its literals, at most log2(n + 1) bits
// each, so a parse of max_optimal_size bytes costs less than 2^31.
constexpr std::int32_t bit = 256;
static_assert(max_optimal_size * 19 * bit < std::size_t{1} << 31);
// How many earlier places with the same first three bytes each position looks at.
constexpr unsigned chain_limit = 512;
// Blocks: at most this many, each of at least this many symbols before it is cut.
constexpr unsigned most_blocks = 16, least_cut = 16;

struct Match {
  std::uint16_t length;
  std::uint16_t distance;
};

// For every position, its matches, each longer than the one before, at the nearest distance
// found for its length: what any parse may take there.
class MatchTable {
 public:
  MatchTable(const unsigned char* data, std::size_t size);
  const Match* begin(std::size_t position) const { return matches_.data() + first_[position]; }
  const Match* end(std::size_t position) const { return matches_.data() + first_[position + 1]; }

 private:
  std::vector<std::uint32_t> first_;
  std::vector<Match> matches_;
};

// Earlier places chained by a hash of their first three bytes, newest first, looked through up
// to chain_limit of them. In a run of one byte the byte before gives the rest of the run, and
// only places as far from the end of a run of that byte can match further: such places are
// chained by the run's length as well, and nearer places in shorter runs are not looked at.
class MatchFinder {
 public:
  MatchFinder(const unsigned char* data, std::size_t size);
  // Adds position i's matches to `matches`, then chains i.
  void find(std::size_t i, std::vector<Match>& matches);

 private:
  unsigned match_length(std::size_t earlier, std::size_t i, unsigned limit) const;

  static constexpr unsigned hash_bits = 15;
  const unsigned char* data_;
  std::size_t size_;
  std::vector<std::int32_t> head_, earlier_;
  // How many bytes from each position repeat its first (at most max_match): two places in runs
  // of one byte match over the shorter run at once.
  std::vector<std::uint16_t> same_;
};

MatchFinder::MatchFinder(const unsigned char* data, std::size_t size)
    : data_(data),
      size_(size),
      head_(std::size_t{1} << hash_bits, -1),
      earlier_(window, -1),
      same_(size + 1, 0) {
  for (std::size_t i = size; i-- > 0;) {
    same_[i] = static_cast<std::uint16_t>(i + 1 < size && data[i + 1] == data[i]
                                              ? std::min<unsigned>(same_[i + 1] + 1u, max_match)
                                              : 1);
  }
}

unsigned MatchFinder::match_length(std::size_t p, std::size_t i, unsigned limit) const {
  const unsigned char* a = data_ + p;
  const unsigned char* b = data_ + i;
  if (a[0] != b[0]) return 0;
  unsigned length = std::min<unsigned>({same_[p], same_[i], limit});
  // Runs of unequal lengths end the match where the shorter ends.
  if (same_[p] == same_[i]) {
    while (length < limit && a[length] == b[length]) ++length;
  }
  return length;
}

void MatchFinder::find(std::size_t i, std::vector<Match>& matches) {
  if (i + min_match > size_) return;
  const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(max_match, size_ - i));
  const unsigned run = same_[i] >= min_match ? same_[i] : 0;
  const std::uint32_t key = std::uint32_t{data_[i]} << 16 | data_[i + 1] << 8 | data_[i + 2];
  const std::uint32_t hash = (key ^ run << 24) * 2654435761u >> (32 - hash_bits);
  unsigned best = min_match - 1, chain = chain_limit;
  if (run != 0 && i > 0 && data_[i - 1] == data_[i]) {
    best = std::min(run, limit);
    matches.push_back({static_cast<std::uint16_t>(best), 1});
  }
  for (std::int32_t p = best < limit ? head_[hash] : -1;
       p >= 0 && i - static_cast<std::size_t>(p) <= window && chain-- > 0;
       p = earlier_[static_cast<std::size_t>(p) & (window - 1)]) {
    const auto earlier = static_cast<std::size_t>(p);
    if (data_[earlier + best] != data_[i + best]) continue;  // it cannot be longer
    const unsigned length = match_length(earlier, i, limit);
    if (length > best) {
      matches.push_back(
          {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(i - earlier)});
      best = length;
      if (length == limit) break;
    }
  }
  earlier_[i & (window - 1)] = head_[hash];
  head_[hash] = static_cast<std::int32_t>(i);
}

MatchTable::MatchTable(const unsigned char* data, std::size_t size) : first_(size + 1) {
  MatchFinder finder(data, size);
  for (std::size_t i = 0; i < size; ++i) {
    first_[i] = static_cast<std::uint32_t>(matches_.size());
    finder.find(i, matches_);
  }
  first_[size] = static_cast<std::uint32_t>(matches_.size());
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
    const unsigned code = length_code(l);
    costs.length[l] = litlen[257 + code] + static_cast<std::int32_t>(length_extra_bits(code)) * bit;
  }
  for (unsigned code = 0; code < distance_symbols; ++code)
    costs.distance[code] =
        distance[code] + static_cast<std::int32_t>(distance_extra_bits(code)) * bit;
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

std::uint64_t dynamic_bits(const Symbol* symbols, std::size_t count) {
  return dynamic_bits(counts_of(symbols, count));
}

// The parse of data[from, to) refined `passes` times (once at least), each under the code of the
// one before, starting from `counts`: the one whose dynamic block is shortest.
std::vector<Symbol> refined_parse(const unsigned char* data, const MatchTable& matches,
                                  std::size_t from, std::size_t to, Counts counts,
                                  unsigned passes) {
  std::vector<Symbol> best;
  std::uint64_t best_bits = UINT64_MAX, last_bits = UINT64_MAX;
  for (unsigned pass = 0; pass < std::max(passes, 1u); ++pass) {
    std::vector<Symbol> symbols = cheapest_parse(data, matches, from, to, costs_of(counts));
    counts = counts_of(symbols.data(), symbols.size());
    const std::uint64_t bits = dynamic_bits(counts);
    if (bits < best_bits) {
      best_bits = bits;
      best = std::move(symbols);
    }
    if (bits == last_bits) break;  // the parse no longer changes its code
    last_bits = bits;
  }
  return best;
}

struct Cut {
  std::size_t at;
  std::uint64_t bits;  // of the two blocks
};

// The symbol where symbols[from, to) is best cut in two: looked for at nine places, then among
// the nine around the best between its neighbours, and so on, then at every place left.
Cut best_cut(const std::vector<Symbol>& symbols, std::size_t from, std::size_t to) {
  auto bits_at = [&](std::size_t at) {
    return dynamic_bits(symbols.data() + from, at - from) +
           dynamic_bits(symbols.data() + at, to - at);
  };
  Cut best{from + 1, UINT64_MAX};
  std::size_t low = from + 1, high = to - 1;
  while (high - low > 9) {
    std::array<std::size_t, 9> points;
    unsigned nearest = 0;
    std::uint64_t least = UINT64_MAX;
    for (unsigned k = 0; k < points.size(); ++k) {
      points[k] = low + (high - low) * (k + 1) / 10;
      const std::uint64_t bits = bits_at(points[k]);
      if (bits < least) {
        least = bits;
        nearest = k;
      }
    }
    if (least < best.bits) best = {points[nearest], least};
    const std::size_t new_low = nearest == 0 ? low : points[nearest - 1];
    high = nearest == points.size() - 1 ? high : points[nearest + 1];
    low = new_low;
  }
  for (std::size_t at = low; at <= high; ++at) {
    const std::uint64_t bits = bits_at(at);
    if (bits < best.bits) best = {at, bits};
  }
  return best;
}

// Where the parse is cut into blocks: the longest block not yet tried is cut where best_cut
// says, if its two blocks are shorter than the one, up to most_blocks blocks.
std::vector<std::size_t> block_cuts(const std::vector<Symbol>& symbols) {
  std::vector<std::size_t> cuts = {0, symbols.size()};
  std::vector<bool> done(1, false);  // of the block starting at each cut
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
    const Cut cut = best_cut(symbols, from, to);
    if (cut.bits >= dynamic_bits(symbols.data() + from, to - from)) {
      done[pick] = true;
      continue;
    }
    cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(pick) + 1, cut.at);
    done.insert(done.begin() + static_cast<std::ptrdiff_t>(pick) + 1, false);
  }
  return cuts;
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

}  // namespace

std::vector<unsigned char> optimal_zlib_stream(const unsigned char* data, std::size_t size,
                                               unsigned passes) {
  if (size > max_optimal_size) return {};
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
    // The whole parse's symbols of the block where parsing it alone gives no shorter block.
    if (dynamic_bits(counts) <= dynamic_bits(block.data(), block.size())) {
      block.assign(whole.begin() + static_cast<std::ptrdiff_t>(cuts[b]),
                   whole.begin() + static_cast<std::ptrdiff_t>(cuts[b + 1]));
    }
    write_block(out, block, b + 2 == cuts.size());
    position = end;
  }
  out.finish();
  const auto sum =
      static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(size)));
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(static_cast<unsigned char>(sum >> shift));
  return stream;
}

}  // namespace png
