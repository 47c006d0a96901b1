// The program glt2bmp: its texts and its per-file conversion, for the batch driver.
#include "batch/program.hpp"
#include "bmp/bmp_conversion.hpp"

const batch::Program batch::this_program{
    bmp::program_name, GLT_VERSION,
    GLT_PURPOSE,       " Will create one ore more .BMP files for each of the GLT files.",
    bmp::convert_bmp,  bmp::opening_texts,
};
