// The program glt2png: its texts and its per-file conversion, for the batch driver.
#include "batch/program.hpp"
#include "png/png_conversion.hpp"

const batch::Program batch::this_program{
    png::program_name, GLT_VERSION,
    GLT_PURPOSE,       " Will create one .PNG file for each of the .GLT files.",
    png::convert_png,
};
