// The program glt2png: its texts, its per-file conversion and its option --smallest, for the
// batch driver.
#include "batch/program.hpp"
#include "png/png_conversion.hpp"

namespace {

constexpr batch::ProgramOption png_options[] = {
    {"--smallest", "Spend more time for the smallest file that keeps the indices.",
     &capture::Settings::smallest},
};

}  // namespace

const batch::Program batch::this_program{
    png::program_name, GLT_VERSION,
    GLT_PURPOSE,       " Will create one .PNG file for each of the .GLT files.",
    png::convert_png,  png::opening_texts,
    png_options,
};
