/*
 * Describes glt2png to the shared batch code, with convert_png as its conversion.
 */
#include "batch/program.hpp"
#include "png/png_conversion.hpp"

const batch::Program batch::this_program{
    png::program_name, GLT_VERSION,
    GLT_PURPOSE,       " Will create one .PNG file for each of the .GLT files.",
    png::convert_png,
};
