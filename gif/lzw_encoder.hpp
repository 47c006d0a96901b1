// The variable-width LZW compressor of GIF, for 8-bit pixels, writing GIF data sub-blocks.
//
// Codes:   0..255 the single bytes, 256 clear, 257 end of information, 258..4095 strings.
// Widths:  9 bits at first; one more once the entry 2^w has been assigned (N passes 2^w),
//          up to 12. The moment entry 4095 is assigned, a clear code goes out at 12 bits and
//          the table starts again at 9 bits. The end code goes out at the width of the last
//          data code.
// Packing: codes least-significant bit first into bytes, bytes into sub-blocks of a count byte
//          and 254 data bytes (the last one shorter), then one zero-length sub-block:
//
//            [254][254 data bytes] ... [n][n data bytes] [0]
//
// The string table is the encoder's own. Every string lives in a hash of 16384 slots: the string
// made of code c and byte b has the key c << 8 | b and sits in the slot that a multiplicative
// hash of the key picks, or in the first free slot after that one, beside the string's code. At
// most 3838 strings are live, so the hash never fills past 24% and a lookup rarely looks at a
// second slot. A string whose byte b is c's own last byte (a pixel that repeats its left
// neighbour) is in run_next[c] as well, a direct lookup: where runs are common (flat areas, most
// of a drawn picture) they are found there without the hash's walk; one that repeats the byte
// before c's last (a dither of two colours) is in alternate_next[c] the same way. Both are taken,
// and emptied at a clear code, only where the way with runs goes. Once half the rows are
// without runs (a photo, noise), the strings of two pixels a, b go from the next empty table on
// into pairs[a << 8 | b] instead, a table of every pair: there about every other pixel starts a
// string, so half of the lookups land in it, with neither a hash nor a collision. Its 128 KB are
// taken only then, since a drawn or text screen would spend more on them than they save. All are
// emptied at every clear code, the pairs by the list of those entered. They find the one code that
// a scan of the table finds, since no string is entered twice.
//
// Runs go faster still. The strings made of one pixel value p alone are p, pp, ppp, ... up to the
// longest the table holds, since p^(k+1) is only ever entered while p^k is the string matched. The
// encoder keeps, for each value, the codes of these strings by length, up to the longest it knows.
// Where the string matched is p^k and the pixels after it repeat p L times, the run's length is
// found 8 pixels at a time, and the string jumps to p^(k+L) at once, or to the longest and out as a
// code, again and again: work for each code, not for each pixel. Strings of p that the way without
// runs entered are not noted there, so the longest known may fall short: reaching it, the encoder
// asks the table for one more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/byte_sink.hpp"
#include "platform/memory.hpp"

namespace gif {

class LzwEncoder {
 public:
  static constexpr std::uint16_t clear_code = 256;
  static constexpr std::uint16_t end_code = 257;

  explicit LzwEncoder(platform::ByteSink& out);
  void start();
  void add(const std::uint8_t* pixels, std::size_t count);
  void finish();

 private:
  static constexpr unsigned none = 0xFFFF;
  static constexpr unsigned block_data = 254;
  static constexpr unsigned blocks_held = 16;  // written to the sink together

  // Kept in locals while the pixels are compressed, so that they stay in registers.
  struct State {
    unsigned current;      // code of the string matched so far, or none
    unsigned last;         // its last byte: the pixel before the next
    unsigned before_last;  // the byte before that where the string is known to have one, or none
    unsigned next;         // the next code to assign
    unsigned width;        // of the codes now, in bits
    unsigned widen;        // the value of next at which the width grows or the table is full
    std::uint64_t bits;    // codes not yet in data_, lowest bit first
    unsigned pending;      // how many bits
    unsigned filled;       // bytes in data_
    unsigned paired;       // pairs entered since the table started, listed in pairs_entered_
    unsigned run;          // k where the string is last^k and its code is known as such, else 0
  };
  static constexpr unsigned slot_bits = 14;
  static constexpr unsigned slot_mask = (1u << slot_bits) - 1;

  void restart_table(State& state);
  void empty_tables(unsigned paired);
  void take_nexts();
  template <bool runs>
  void follow(State& state, const std::uint8_t* pixels, const std::uint8_t* end);
  const std::uint8_t* follow_run(State& state, std::uint32_t* strings, const std::uint8_t* pixels,
                                 const std::uint8_t* end);
  unsigned run_code(unsigned pixel, unsigned length) const;
  void note_run(unsigned pixel, unsigned length, unsigned code);
  void widen_runs();
  void forget_runs();
  void next_code(State& state);
  void take_pairs();
  unsigned find_or_enter(std::uint32_t* strings, State& state, unsigned pixel);
  static unsigned find_or_enter_hashed(std::uint32_t* strings, const State& state, unsigned pixel);
  void emit(State& state, unsigned code);
  unsigned write_blocks(unsigned filled, bool last);

  platform::ByteSink& out_;
  State state_{};
  // A hash slot holds key << 12 | code; 0 is a free slot, since no string has the code 0. A
  // run_next or pairs entry 0 means no such string. On the heap: the page's stack is small.
  platform::Block tables_;
  std::uint32_t* strings_;
  platform::Block next_block_;
  std::uint16_t* run_next_ = nullptr;        // none until take_nexts()
  std::uint16_t* alternate_next_ = nullptr;  // like run_next_, for the byte before the last
  bool nexts_used_ = false;  // entries may be in them: they are emptied with the table
  bool in_runs_ = false;     // the way with runs is under way: they will be again
  // The codes of p^2 ... p^longest, in that order, at run_at_[p] in run_codes_, in room for
  // run_room_[p] of them; a value that outgrows its room moves to the end with twice as much. The
  // values given room since the table started are listed in run_values_.
  platform::Block run_block_;
  std::uint16_t* run_codes_;
  unsigned run_capacity_;  // of run_codes_, entries
  unsigned run_codes_used_ = 0, run_values_used_ = 0;
  std::array<std::uint16_t, 256> longest_run_{}, run_at_{}, run_room_{};
  std::array<std::uint8_t, 256> run_values_{};
  platform::Block pair_block_;
  std::uint16_t* pairs_ = nullptr;          // none until take_pairs()
  std::uint16_t* pairs_entered_ = nullptr;  // where in pairs_ the strings since the last clear are
  unsigned rows_ = 0, varied_rows_ = 0;     // of this picture, and those of them without runs
  bool wants_pairs_ = false;  // half the rows were without runs: the next empty table takes pairs
  std::array<std::uint8_t, block_data * blocks_held + 4> data_{};  // code bytes, not yet blocks
  std::array<std::uint8_t, (1 + block_data) * blocks_held> blocks_{};
};

}  // namespace gif
