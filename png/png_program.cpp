#include "batch/program.hpp"
#include "png/png_conversion.hpp"

const batch::Program batch::this_program{
    "GLT2PNG v" GLT_VERSION,
    GLT_PURPOSE,
    "Syntax : GLT2PNG <Source>",
    " Will create one .PNG file for each of the .GLT files.",
    png::convert_png,
};
