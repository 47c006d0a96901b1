// A second LZW encoder for GIF, slow and plain: it scans its string table for every pixel and
// packs codes through an 8-bit accumulator, step by step as the format's description has it.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

class ScanEncoder {
 public:
  std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels) {
    start();
    for (std::uint8_t c : pixels) add(c);
    finish();
    return out;
  }
  bool final_byte_was_partial = false;
  bool table_full() const { return n == limit; }  // N = 2^w: the next code widens a decoder
  unsigned width() const { return w; }
  const std::vector<std::uint8_t>& bytes() const { return out; }

  void start() {
    out.clear();
    count = acc = pending = 0;
    for (unsigned k = 0; k < 258; ++k) prefix[k] = 0xFFFF, suffix[k] = k & 0xFF;
    current = 0xFFFF;
    w = 9, n = 258, limit = 512;
    emit(256);
  }
  void add(std::uint8_t c) {
    if (current == 0xFFFF) {
      current = c;
      return;
    }
    for (unsigned m = current + 1; m < 4096; ++m) {
      if (suffix[m] != c) continue;
      if (m >= n) break;
      if (prefix[m] == current) {
        current = m;
        return;
      }
    }
    prefix[n] = current, suffix[n] = c;
    emit(current);
    ++n;
    if (n == limit && w == 12) {
      emit(256);
      w = 9, n = 258, limit = 512;
    } else if (n > limit) {
      ++w, limit *= 2;
    }
    current = c;
  }
  void finish() {
    emit(current);
    emit(257);
    final_byte_was_partial = pending != 0;
    if (pending != 0) data[++count] = acc;
    out.push_back(count);
    out.insert(out.end(), data + 1, data + 1 + count);
    if (count != 0) out.push_back(0);
  }

 private:
  void emit(unsigned code) {
    acc = (acc | (code << pending)) & 0xFF;
    put(acc);
    code >>= 8 - pending;
    acc = code & 0xFF;
    pending += w - 8;
    while (pending >= 8) {
      put(acc);
      code >>= 8;
      acc = code & 0xFF;
      pending -= 8;
    }
  }
  void put(std::uint8_t b) {
    data[++count] = b;
    if (count == 254) {
      out.push_back(254);
      out.insert(out.end(), data + 1, data + 255);
      count = 0;
    }
  }
  unsigned prefix[4096], suffix[4096];
  unsigned current, w, n, limit, acc, pending, count;
  std::uint8_t data[255];
  std::vector<std::uint8_t> out;
};

}  // namespace testing_support
