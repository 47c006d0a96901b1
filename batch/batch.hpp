// The batch: banner, command-line check (the syntax text, also for --help and -h; the banner alone
// for --version), the wildcard over capture files, one conversion per matching entry.
#pragma once

#include <string>
#include <vector>

#include "batch/program.hpp"

namespace batch {

// The argument as a search mask: ".GLT" is added when its last component has no '.' (so "shot."
// stays as it is and finds the name "shot").
std::string search_mask(const std::string& argument);

// `arguments` are those after the program's name.
int run(const std::vector<std::string>& arguments, const Program& program);

}  // namespace batch
