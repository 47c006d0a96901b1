// pixbuf_open PAIRS REPEATS CAPTURE PNG
//
// Opens a capture through the GdkPixbuf loader and the PNG of the same picture through
// GdkPixbuf's own PNG loader, both with gdk_pixbuf_new_from_file() as a viewer opens a file,
// interleaved in one process: each pair opens each file REPEATS times (every other pair the PNG
// first). Prints the median ratio of the capture's time to the PNG's, its min and max, and each
// side's median time of one opening in milliseconds, on one line. The loader cache and MIME
// database are those of the environment (GDK_PIXBUF_MODULE_FILE, XDG_DATA_HOME).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double open_repeatedly(const char* file, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, &error);
    if (pixbuf == nullptr) {
      std::fprintf(stderr, "pixbuf_open: %s: %s\n", file, error != nullptr ? error->message : "?");
      std::exit(1);
    }
    g_object_unref(pixbuf);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / repeats;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pixbuf_open PAIRS REPEATS CAPTURE PNG\n");
    return 2;
  }
  const int pairs = std::atoi(argv[1]), repeats = std::atoi(argv[2]);
  open_repeatedly(argv[3], 1);  // the loaders and the files in memory first
  open_repeatedly(argv[4], 1);
  std::vector<double> capture, png, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const bool png_first = pair % 2 == 1;
    if (png_first) png.push_back(open_repeatedly(argv[4], repeats));
    capture.push_back(open_repeatedly(argv[3], repeats));
    if (!png_first) png.push_back(open_repeatedly(argv[4], repeats));
    ratios.push_back(capture.back() / png.back());
  }
  std::printf(
      "%.3f %.3f %.3f %.3f %.3f\n", median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()), median(capture) * 1000, median(png) * 1000);
  return 0;
}
