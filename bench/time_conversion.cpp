// time_conversion CAPTURE [RUNS]: converts one capture with each conversion in this process, RUNS
// times (20 if not given), timing each call as the page times its calls into the WebAssembly
// module, and prints the median and the best of the calls after the first, in milliseconds. The
// conversions write their console text to standard output and their pictures beside the capture, as
// in the programs; the figures go to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp/bmp_conversion.hpp"
#include "gif/gif_conversion.hpp"

namespace {

struct Times {
  double median, best;
};

Times milliseconds(void (*convert)(const std::string&), const std::string& capture, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    convert(capture);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (run > 0) times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: time_conversion CAPTURE [RUNS]\n");
    return 2;
  }
  const std::string capture = argv[1];
  const int runs = std::max(2, argc == 3 ? std::atoi(argv[2]) : 20);
  const Times gif = milliseconds(gif::convert_gif, capture, runs);
  const Times bmp = milliseconds(bmp::convert_bmp, capture, runs);
  std::fprintf(stderr, "GLT2GIF %.3f %.3f\nGLT2BMP %.3f %.3f\n", gif.median, gif.best, bmp.median,
               bmp.best);
  return 0;
}
