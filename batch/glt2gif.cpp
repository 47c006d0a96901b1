// The program glt2gif: its texts and its per-file conversion, for the batch driver.
#include "batch/program.hpp"
#include "gif/gif_conversion.hpp"

const batch::Program batch::this_program{
    gif::program_name, GLT_VERSION,
    GLT_PURPOSE,       " Will create one ore more .GIF files for each of the .GLT files.",
    gif::convert_gif,  gif::opening_texts,
};
