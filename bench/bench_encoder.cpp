// Encodes the same pictures with our LZW encoder and with giflib's EGifPutLine, both into memory,
// and prints the best time of each and their ratio.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "gif/lzw_encoder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Four planes of 65536 bytes hold 262144 pixels; divided by 320 that is 819.2, so 819 whole rows.
constexpr unsigned width = 320, height = 819;  // a 320-wide unchained capture

struct MemorySink : platform::ByteSink {
  Bytes bytes;
  void write(const unsigned char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
};

// The encoder and sink are new in each call, so their set-up and the growth of the buffer are part
// of the measured time, as they are for giflib. The size is read only after finish() has ended the
// stream.
std::size_t ours(const Bytes& pixels) {
  MemorySink sink;
  gif::LzwEncoder encoder(sink);
  encoder.start();
  for (unsigned y = 0; y < height; ++y) encoder.add(&pixels[y * width], width);
  encoder.finish();
  return sink.bytes.size();
}

// giflib's write callback: UserData is the pointer handed to EGifOpen, and the returned count
// tells giflib that all bytes were taken.
int to_memory(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// The buffer has to outlive the GIF handle, since closing still writes to it; the size is
// therefore taken after EGifCloseFile.
std::size_t giflib(const Bytes& pixels) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, to_memory, &error);
  // The colours can all be black: the table takes 256 * 3 = 768 bytes whatever it holds, and the
  // LZW data depends on the indices alone.
  GifColorType colours[256] = {};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  for (unsigned y = 0; y < height; ++y) {
    EGifPutLine(gif, const_cast<GifPixelType*>(&pixels[y * width]), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out.size();
}

// Keeps the shortest of 15 rounds, as other work on the machine can only lengthen one. `size` is
// left as the last round set it.
double best_seconds(const std::function<std::size_t()>& run, std::size_t& size) {
  double best = 1e9;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    size = run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

Bytes picture(const std::function<std::uint8_t(unsigned, unsigned, std::mt19937&)>& paint) {
  // A fixed seed and the fixed row-by-row order of the calls give the same pixels in every run, so
  // results can be compared between runs.
  std::mt19937 random(7);
  Bytes pixels(width * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) pixels[y * width + x] = paint(x, y, random);
  }
  return pixels;
}

}  // namespace

int main() {
  using R = std::mt19937;
  const struct {
    const char* name;
    Bytes pixels;
  } pictures[] = {
      {"photo-like", picture([](unsigned x, unsigned y, R& r) {
         // The value stays between 64 - 40 = 24 and 64 + 40 + 4 = 108, so it fits a byte without
         // wrapping.
         return std::uint8_t(64 + 40 * std::sin(x / 23.0) * std::cos(y / 31.0) + r() % 5);
       })},
      {"few colours",
       picture([](unsigned x, unsigned y, R&) { return std::uint8_t((x / 40 + y / 60) % 4); })},
      {"noise", picture([](unsigned, unsigned, R& r) { return std::uint8_t(r()); })},
      {"flat", picture([](unsigned, unsigned, R&) { return std::uint8_t{3}; })},
  };
  std::printf("%-12s %12s %12s %10s %10s %8s\n", "picture", "ours (ms)", "giflib (ms)", "data (B)",
              "file (B)", "ratio");
  for (const auto& p : pictures) {
    std::size_t our_size = 0, their_size = 0;
    const double our_time = best_seconds([&] { return ours(p.pixels); }, our_size);
    const double their_time = best_seconds([&] { return giflib(p.pixels); }, their_size);
    // Times are in seconds and printed in milliseconds: 0.002 for ours and 0.003 for giflib give
    // 2.000, 3.000 and a ratio of 1.50x.
    std::printf("%-12s %12.3f %12.3f %10zu %10zu %7.2fx\n", p.name, our_time * 1e3,
                their_time * 1e3, our_size, their_size, their_time / our_time);
  }
  std::printf(
      "ratio = giflib time / our time; above 1 means ours is faster\n"
      "data: our LZW sub-blocks; file: giflib's whole GIF, 793 bytes of head and trailer more\n");
  return 0;
}
