// time_conversion CAPTURE [RUNS]: converts one capture with each conversion in this process, RUNS
// times (20 if not given), timing each call as the page times its calls into the WebAssembly
// module, and prints the median and the best of the calls after the first, in milliseconds. As
// the page converts RUNS files, each call converts a copy of its own (CAPTURE-1.GLT ...): a
// process never replaces a picture it has made itself. The conversions write their console text
// to standard output and their pictures beside the copies, as in the programs; the copies are
// removed, the pictures left. The figures go to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/program_rows.hpp"
#include "convert/convert_file.hpp"
#include "convert/picture_name.hpp"

namespace {

struct Times {
  double median, best;
};

Times milliseconds(const convert::Program& program, const std::vector<std::string>& copies) {
  std::vector<double> times;
  for (const std::string& copy : copies) {
    const auto start = std::chrono::steady_clock::now();
    const std::string picture = convert::picture_name_for(copy, program.extension);
    convert::convert_file(program, {copy, picture, program.encoder});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (&copy != &copies.front()) times.push_back(took.count());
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
  std::vector<std::string> copies;
  for (int run = 1; run <= runs; ++run) {
    copies.push_back(capture + "-" + std::to_string(run) + ".GLT");
    std::filesystem::copy_file(capture, copies.back(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  const Times gif = milliseconds(batch::glt2gif, copies);
  const Times bmp = milliseconds(batch::glt2bmp, copies);
  const Times png = milliseconds(batch::glt2png, copies);
  for (const std::string& copy : copies) std::filesystem::remove(copy);
  std::fprintf(stderr, "GLT2GIF %.3f %.3f\nGLT2BMP %.3f %.3f\nGLT2PNG %.3f %.3f\n", gif.median,
               gif.best, bmp.median, bmp.best, png.median, png.best);
  return 0;
}
