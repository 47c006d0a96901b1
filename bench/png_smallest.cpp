// png_smallest CAPTURE...: glt2png's conversion in its smallest mode, the one the option
// --smallest asks for, over each capture named (full or relative file names, no wildcards), for
// bench/png_vs_gif to time as a whole process.
#include <string>

#include "platform/console.hpp"
#include "platform/memory.hpp"
#include "png/png_conversion.hpp"

int main(int argc, char** argv) {
  platform::stop_on_failed_new();
  for (int i = 1; i < argc; ++i) png::convert_png(argv[i], true);
  platform::console_flush();
  return 0;
}
