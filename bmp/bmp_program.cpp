/*
 * Fills in the program description for the bitmap converter, with convert_bmp as its conversion.
 */
#include "batch/program.hpp"
#include "bmp/bmp_conversion.hpp"

const batch::Program batch::this_program{
    "GLT2BMP v" GLT_VERSION,
    GLT_PURPOSE,
    "Syntax : GLT2BMP <Source>",
    " Will create one ore more .BMP files for each of the GLT files.",
    bmp::convert_bmp,
};
