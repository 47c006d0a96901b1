#include "gif/lzw_encoder.hpp"

namespace gif {
namespace {

// A slot holds key << 12 | code, the key being the string's prefix code << 8 | its last byte;
// 0 is a free slot (no string has code 0).
constexpr unsigned slot_bits = 13;
constexpr unsigned slot_mask = (1u << slot_bits) - 1;
std::array<std::uint32_t, 1u << slot_bits> strings;

unsigned home_slot(std::uint32_t key) {
  return (key * 0x9E3779B1u) >> (32 - slot_bits);
}

}  // namespace

void LzwEncoder::restart_table() {
  strings.fill(0);
  width_ = 9;
  next_ = first_string;
  limit_ = 512;
}

void LzwEncoder::start() {
  count_ = 0;
  bits_ = 0;
  pending_ = 0;
  current_ = none;
  restart_table();
  emit(clear_code);
}

// The longest string already in the table is followed through the pixels; at the first pixel
// that makes it unknown, its code goes out and the string plus that pixel becomes a new entry.
void LzwEncoder::add(const std::uint8_t* pixels, std::size_t count) {
  const std::uint8_t* const end = pixels + count;
  if (pixels == end) return;
  unsigned current = current_ == none ? *pixels++ : current_;
  while (pixels != end) {
    const unsigned pixel = *pixels++;
    const std::uint32_t key = current << 8 | pixel;
    unsigned slot = home_slot(key);
    for (;;) {
      const std::uint32_t held = strings[slot];
      if (held >> 12 == key && held != 0) {
        current = held & 0xFFF;
        break;
      }
      if (held == 0) {
        enter(key, slot, current);
        current = pixel;
        break;
      }
      slot = (slot + 1) & slot_mask;
    }
  }
  current_ = current;
}

// Gives `key` the next code in the free `slot` and sends the code of the string it extends.
void LzwEncoder::enter(std::uint32_t key, unsigned slot, unsigned code) {
  strings[slot] = key << 12 | next_;
  emit(code);
  ++next_;
  if (next_ == limit_ && width_ == 12) {
    emit(clear_code);
    restart_table();
  } else if (next_ > limit_) {
    ++width_;
    limit_ *= 2;
  }
}

void LzwEncoder::emit(unsigned code) {
  bits_ |= std::uint32_t{code} << pending_;
  pending_ += width_;
  while (pending_ >= 8) {
    put_byte(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    pending_ -= 8;
  }
}

void LzwEncoder::write_block() {
  block_[0] = static_cast<std::uint8_t>(count_);
  out_.write(block_.data(), count_ + 1);
  count_ = 0;
}

void LzwEncoder::finish() {
  if (current_ != none) emit(current_);
  emit(end_code);
  if (pending_ > 0) block_[++count_] = static_cast<std::uint8_t>(bits_);  // may be byte 254
  const bool partial = count_ != 0;
  write_block();
  if (partial) write_block();  // the zero-length block that ends the data
}

}  // namespace gif
