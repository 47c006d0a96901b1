// The batch: banner, command line (the syntax text; --help adds a line per option; --version the
// banner alone), every argument's wildcard over capture files, one conversion per file found, and
// the exit status: 0 when every file found was converted, 1 when one was not or an argument found
// nothing, 2 when the command line could not be used.
#pragma once

#include <string>
#include <vector>

#include "convert/program.hpp"

namespace batch {

// The argument as a search mask: ".GLT" is added when its last component has no '.' (so "shot."
// stays as it is and finds the name "shot").
std::string search_mask(const std::string& argument);

// `arguments` are those after the program's name.
int run(const std::vector<std::string>& arguments, const convert::Program& program);

}  // namespace batch
