// The programs' conversion: the capture read from its file, the picture put in its own.
#pragma once

#include "convert/convert.hpp"

namespace convert {

Outcome convert_file(const Program& program, const Job& job);

}  // namespace convert
