// The three programs' rows, each defined in its own file (batch/glt2gif.cpp, glt2bmp.cpp,
// glt2png.cpp) so that a program links its own encoder alone; the page links all three. CMake
// reads each row's purpose for the manual pages.
#pragma once

#include "convert/program.hpp"

namespace batch {

extern const convert::Program glt2gif;
extern const convert::Program glt2bmp;
extern const convert::Program glt2png;

}  // namespace batch
