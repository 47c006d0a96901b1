#include "gif/lzw_encoder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace gif {
namespace {

constexpr std::size_t hash_slots = std::size_t{1} << 14;
constexpr std::size_t codes = 4096;
constexpr std::size_t pairs = 256 * 256;
// Room for every value's run strings: a value with e of them (e <= 3838 in all) takes at most
// 4e + 4, the rooms it has left behind counted (8 while e <= 8, less than 4e beyond).
constexpr std::size_t run_room = 4 * (codes - 258) + 4 * 256;
// Where a table's run strings start: enough for most pictures, a quarter of the pages.
constexpr std::size_t run_room_at_first = 4096;

// The first of the pixels from `from` on that is not `pixel`, or `end`: 8 at a time.
const std::uint8_t* run_end(const std::uint8_t* from, const std::uint8_t* end, unsigned pixel) {
  const std::uint64_t all = 0x0101010101010101u * pixel;
  for (; end - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    const std::uint64_t differ = word ^ all;
    if (differ == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return from + std::countr_zero(differ) / 8;
    } else {
      return from + std::countl_zero(differ) / 8;
    }
  }
  while (from != end && *from == pixel) ++from;
  return from;
}

}  // namespace

LzwEncoder::LzwEncoder(platform::ByteSink& out)
    : out_(out),
      tables_(platform::obtain_whole_block(hash_slots * sizeof(std::uint32_t))),
      strings_(reinterpret_cast<std::uint32_t*>(tables_.get())),
      run_block_(platform::obtain_block(run_room_at_first * sizeof(std::uint16_t))),
      run_codes_(reinterpret_cast<std::uint16_t*>(run_block_.get())),
      run_capacity_(run_room_at_first) {
  static_assert(hash_slots == slot_mask + 1);
  longest_run_.fill(1);
}

// Only the way with runs uses run_next_ and alternate_next_: they are taken and emptied only where
// it runs, so that a photo or noise neither faults their pages in nor empties them at every clear.
void LzwEncoder::take_nexts() {
  if (run_next_ == nullptr) {
    next_block_ = platform::obtain_whole_block(2 * codes * sizeof(std::uint16_t));
    run_next_ = reinterpret_cast<std::uint16_t*>(next_block_.get());
    alternate_next_ = run_next_ + codes;
    std::fill_n(run_next_, 2 * codes, std::uint16_t{0});
  }
  nexts_used_ = true;
}

// For an empty table only: the strings of two pixels go into the pairs from now on.
void LzwEncoder::take_pairs() {
  pair_block_ = platform::obtain_whole_block((pairs + codes) * sizeof(std::uint16_t));
  pairs_ = reinterpret_cast<std::uint16_t*>(pair_block_.get());
  pairs_entered_ = pairs_ + pairs;
  std::fill_n(pairs_, pairs, std::uint16_t{0});  // once: from here on only entered pairs go
}

// The tables are emptied out of line, given only what that needs: a state whose address went out of
// line would be kept in memory rather than in registers while the pixels are followed.
inline void LzwEncoder::restart_table(State& state) {
  empty_tables(state.paired);
  state.paired = 0;
  state.next = end_code + 1;
  state.width = 9;
  state.widen = 513;
}

void LzwEncoder::empty_tables(unsigned paired) {
  std::fill_n(strings_, hash_slots, 0u);
  if (nexts_used_) {
    std::fill_n(run_next_, 2 * codes, std::uint16_t{0});  // and alternate_next_
    nexts_used_ = in_runs_;
  }
  for (unsigned i = 0; i < paired; ++i) pairs_[pairs_entered_[i]] = 0;
  forget_runs();
  if (wants_pairs_ && pairs_ == nullptr) take_pairs();
}

void LzwEncoder::start() {
  State state{};
  state.current = none;
  state.run = 0;
  state.paired = state_.paired;  // a picture before may have left pairs
  rows_ = varied_rows_ = 0;
  restart_table(state);
  emit(state, clear_code);
  state_ = state;
}

// Follows the longest string the table knows through the pixels. At the first pixel that makes
// it unknown, the string's code goes out and the string plus that pixel is entered. Pixels that
// repeat their left neighbour a third of the time or more go the way that looks up such a pixel
// in run_next; others go through the pairs and the hash alone, which spares the processor a branch
// it cannot foretell. Once half the rows or more are of those, the pairs are called for.
void LzwEncoder::add(const std::uint8_t* pixels, std::size_t count) {
  const std::uint8_t* const end = pixels + count;
  if (pixels == end) return;
  State state = state_;
  if (state.current == none) {
    state.current = state.last = *pixels++;
    state.before_last = none;
    state.run = 1;
  }
  // Every eighth pixel tells, at an eighth of the cost of looking at all of them.
  std::uint32_t repeats = 0, looked = 0;
  for (const std::uint8_t* p = pixels + 1; p < end; p += 8, ++looked) repeats += p[0] == p[-1];
  const bool varied = 3 * repeats < looked;
  ++rows_;
  varied_rows_ += varied;
  if (pairs_ == nullptr && varied_rows_ >= 8 && 2 * varied_rows_ >= rows_) {
    wants_pairs_ = true;
    if (state.next == end_code + 1) take_pairs();  // the table is empty: they may start now
  }
  if (varied) {
    follow<false>(state, pixels, end);
  } else {
    take_nexts();
    in_runs_ = true;
    follow<true>(state, pixels, end);
    in_runs_ = false;
  }
  state_ = state;
}

// Every string is in the pairs or the hash. run_next[c] is 0 or the code of c's string followed by
// its own last byte: where the way with runs finds no such code there, it asks the hash and notes
// the answer, so the way without runs need not keep run_next at all.
template <bool runs>
void LzwEncoder::follow(State& kept, const std::uint8_t* pixels, const std::uint8_t* end) {
  State state = kept;  // a copy of its own, which the compiler keeps in registers
  // In locals, so that the code bytes stored as the codes go out do not make them be read again.
  std::uint32_t* const strings = strings_;
  std::uint16_t* const run_next = run_next_;
  std::uint16_t* const alternate_next = alternate_next_;
  const std::uint8_t* const last = end - 1;
  while (pixels != end) {
    bool repeat = false, alternate = false;
    if constexpr (runs) {
      repeat = *pixels == state.last;  // the string's own last byte again
      if (repeat && state.run != 0) {
        pixels = follow_run(state, strings, pixels, end);
        continue;
      }
    }
    const unsigned pixel = *pixels++;
    if constexpr (runs) {
      // The byte before the last again, as in a dither of two colours.
      alternate = pixel == state.before_last;
      const unsigned again = run_next[state.current], between = alternate_next[state.current];
      const unsigned known = repeat ? again : alternate ? between : 0;
      state.before_last = state.last;
      state.last = pixel;
      if (known != 0) {
        state.current = known;
        continue;
      }
    }
    const unsigned code = find_or_enter(strings, state, pixel);
    if constexpr (runs) {
      const auto entered = static_cast<std::uint16_t>(code != 0 ? code : state.next);
      if (repeat) {
        run_next[state.current] = entered;
      } else if (alternate) {
        alternate_next[state.current] = entered;
      }
    }
    if (code != 0) {
      state.current = code;
      state.run = 0;
      continue;
    }
    emit(state, state.current);
    state.current = pixel;
    state.before_last = none;
    state.run = 1;
    next_code(state);
  }
  if constexpr (!runs) {
    state.last = *last;        // the last byte of the string followed so far
    state.before_last = none;  // which may be longer, but is not known to be
    state.run = 0;             // nor to be a run
  }
  kept = state;
}

// The string is last^run and the pixels from `pixels` on start with a run of its last byte p:
// follows the run to its end and returns where it ends. Where the run goes past the longest
// string of p, p^m, that string's code goes out and p^(m+1) is entered, and the run goes on from
// p alone; where the table holds p^(m+1) already (entered the way without runs), it is noted.
inline const std::uint8_t* LzwEncoder::follow_run(State& state, std::uint32_t* strings,
                                                  const std::uint8_t* pixels,
                                                  const std::uint8_t* end) {
  const unsigned pixel = state.last;
  const std::uint8_t* const after = run_end(pixels, end, pixel);
  auto left = static_cast<unsigned>(after - pixels);  // pixels of the run not yet followed
  unsigned length = state.run;                        // the string is pixel^length
  for (;;) {
    const unsigned longest = longest_run_[pixel];
    if (length + left <= longest) {
      length += left;
      break;
    }
    left -= longest - length + 1;
    state.current = run_code(pixel, longest);
    unsigned code = run_next_[state.current];
    if (code == 0) code = find_or_enter(strings, state, pixel);
    const unsigned entered = code != 0 ? code : state.next;
    run_next_[state.current] = static_cast<std::uint16_t>(entered);
    note_run(pixel, longest + 1, entered);
    if (code != 0) {
      length = longest + 1;
      continue;
    }
    emit(state, state.current);
    length = 1;
    next_code(state);
  }
  state.current = run_code(pixel, length);
  state.before_last = length > 1 ? pixel : none;
  state.run = length;
  return after;
}

// The code of pixel^length, which the table holds (1 <= length <= the longest noted).
inline unsigned LzwEncoder::run_code(unsigned pixel, unsigned length) const {
  return length == 1 ? pixel : run_codes_[run_at_[pixel] + length - 2];
}

// pixel^length, one longer than the longest noted so far, has `code`.
void LzwEncoder::note_run(unsigned pixel, unsigned length, unsigned code) {
  const unsigned room = run_room_[pixel];
  if (length - 2 == room) {  // full, or no room yet
    if (room == 0) run_values_[run_values_used_++] = static_cast<std::uint8_t>(pixel);
    const unsigned moved = room == 0 ? 8 : 2 * room;
    if (run_codes_used_ + moved > run_capacity_) widen_runs();
    std::memcpy(run_codes_ + run_codes_used_, run_codes_ + run_at_[pixel],
                room * sizeof(std::uint16_t));
    run_at_[pixel] = static_cast<std::uint16_t>(run_codes_used_);
    run_room_[pixel] = static_cast<std::uint16_t>(moved);
    run_codes_used_ += moved;
  }
  run_codes_[run_at_[pixel] + length - 2] = static_cast<std::uint16_t>(code);
  longest_run_[pixel] = static_cast<std::uint16_t>(length);
}

// The whole room that a table's run strings can take, the codes so far kept where they are.
void LzwEncoder::widen_runs() {
  platform::Block wider = platform::obtain_block(run_room * sizeof(std::uint16_t));
  std::memcpy(wider.get(), run_codes_, run_codes_used_ * sizeof(std::uint16_t));
  run_block_ = std::move(wider);
  run_codes_ = reinterpret_cast<std::uint16_t*>(run_block_.get());
  run_capacity_ = run_room;
}

// For an empty table: every value's longest run string is the value alone again.
void LzwEncoder::forget_runs() {
  for (unsigned i = 0; i < run_values_used_; ++i) {
    longest_run_[run_values_[i]] = 1;
    run_room_[run_values_[i]] = 0;
  }
  run_values_used_ = run_codes_used_ = 0;
}

// The code of the current string followed by `pixel`, or 0 when the table has no such string: it
// is then entered with the next code.
inline unsigned LzwEncoder::find_or_enter(std::uint32_t* strings, State& state, unsigned pixel) {
  if (state.current > 0xFF || pairs_ == nullptr) return find_or_enter_hashed(strings, state, pixel);
  const unsigned pair = state.current << 8 | pixel;
  const unsigned code = pairs_[pair];
  if (code == 0) {
    pairs_[pair] = static_cast<std::uint16_t>(state.next);
    pairs_entered_[state.paired++] = static_cast<std::uint16_t>(pair);
  }
  return code;
}

// The same through the hash: for a current string of two pixels or more, or any without pairs.
inline unsigned LzwEncoder::find_or_enter_hashed(std::uint32_t* strings, const State& state,
                                                 unsigned pixel) {
  const std::uint32_t key = state.current << 8 | pixel;
  unsigned slot = (key * 0x9E3779B1u) >> (32 - slot_bits);
  std::uint32_t held;
  while ((held = strings[slot]) != 0 && held >> 12 != key) slot = (slot + 1) & slot_mask;
  if (held != 0) return held & 0xFFF;
  strings[slot] = key << 12 | state.next;
  return 0;
}

// The code just entered is taken: the width grows, or a full table starts again.
inline void LzwEncoder::next_code(State& state) {
  if (++state.next != state.widen) return;
  if (state.width == 12) {  // entry 4095 is assigned: the table is full
    emit(state, clear_code);
    restart_table(state);
  } else {
    ++state.width;
    state.widen = state.width == 12 ? 4096 : (1u << state.width) + 1;
  }
}

// The bits gather in a 64-bit word; each whole 32 of them goes to data_ at once, lowest byte
// first, and data_ goes out as blocks once it holds blocks_held of them.
inline void LzwEncoder::emit(State& state, unsigned code) {
  state.bits |= std::uint64_t{code} << state.pending;
  state.pending += state.width;
  if (state.pending < 32) return;
  for (unsigned i = 0; i < 4; ++i)
    data_[state.filled + i] = static_cast<std::uint8_t>(state.bits >> 8 * i);
  state.filled += 4;
  state.bits >>= 32;
  state.pending -= 32;
  if (state.filled >= block_data * blocks_held) state.filled = write_blocks(state.filled, false);
}

// Sends every whole block of the `filled` bytes in data_, and with `last` the shorter one after
// them too; the bytes left in data_.
unsigned LzwEncoder::write_blocks(unsigned filled, bool last) {
  unsigned from = 0, to = 0;
  while (filled - from >= block_data || (last && filled > from)) {
    const unsigned size = std::min(filled - from, block_data);
    blocks_[to] = static_cast<std::uint8_t>(size);
    std::memcpy(blocks_.data() + to + 1, data_.data() + from, size);
    to += 1 + size;
    from += size;
  }
  out_.write(blocks_.data(), to);
  std::memmove(data_.data(), data_.data() + from, filled - from);
  return filled - from;
}

void LzwEncoder::finish() {
  State state = state_;
  if (state.current != none) emit(state, state.current);
  emit(state, end_code);
  for (; state.pending > 0; state.pending -= std::min(state.pending, 8u)) {
    data_[state.filled++] = static_cast<std::uint8_t>(state.bits);
    state.bits >>= 8;
  }
  state.filled = write_blocks(state.filled, true);
  const std::uint8_t terminator = 0;  // the zero-length block that ends the data
  out_.write(&terminator, 1);
  state_ = state;
}

}  // namespace gif
