// The batch: banner, command-line check, the wildcard over capture files, one conversion per
// matching entry.
#pragma once

#include <string>

#include "batch/program.hpp"

namespace batch {

// The argument as a search mask: ".GLT" is added when its last component has no '.'.
std::string search_mask(const std::string& argument);

int run(int argc, char** argv, const Program& program);

}  // namespace batch
