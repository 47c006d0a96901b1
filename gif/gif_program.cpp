/*
 * Describes this program to the batch: its texts, and gif::convert_gif as the converter.
 */
#include "batch/program.hpp"
#include "gif/gif_conversion.hpp"

const batch::Program batch::this_program{
    "GLT2GIF v" GLT_VERSION,
    GLT_PURPOSE,
    "Syntax : GLT2GIF <Source>",
    " Will create one ore more .GIF files for each of the .GLT files.",
    gif::convert_gif,
};
