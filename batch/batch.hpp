// The batch: banner, command-line check, the wildcard over capture files, one conversion per
// matching entry.
#pragma once

#include <string>
#include <vector>

#include "batch/program.hpp"

namespace batch {

// The argument as a search mask: ".GLT" is added when its last component has no '.'.
std::string search_mask(const std::string& argument);

// `arguments` are those after the program's name.
int run(const std::vector<std::string>& arguments, const Program& program);

}  // namespace batch
