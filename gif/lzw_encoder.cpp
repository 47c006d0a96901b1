#include "gif/lzw_encoder.hpp"

namespace gif {

LzwEncoder::LzwEncoder(platform::ByteSink& out) : out_(out), child_(table_size * 256, 0) {}

void LzwEncoder::reset_table() {
  width_ = 9;
  next_ = 258;
  limit_ = 512;
}

void LzwEncoder::start() {
  for (unsigned k = 0; k < 258; ++k) {
    prefix_[k] = none;
    suffix_[k] = static_cast<std::uint8_t>(k);
  }
  count_ = 0;
  bits_ = 0;
  pending_ = 0;
  current_ = none;
  reset_table();
  emit(clear_code);
}

void LzwEncoder::add(const std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) add_pixel(pixels[i]);
}

void LzwEncoder::add_pixel(std::uint8_t pixel) {
  if (current_ == none) {
    current_ = pixel;
    return;
  }
  std::uint16_t& slot = child_[pixel << 12 | current_];
  if (slot < next_ && prefix_[slot] == current_ && suffix_[slot] == pixel) {
    current_ = slot;
    return;
  }
  slot = next_;
  prefix_[next_] = current_;
  suffix_[next_] = pixel;
  emit(current_);
  ++next_;
  if (next_ == limit_ && width_ == 12) {
    emit(clear_code);
    reset_table();
  } else if (next_ > limit_) {
    ++width_;
    limit_ *= 2;
  }
  current_ = pixel;
}

void LzwEncoder::emit(std::uint16_t code) {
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
