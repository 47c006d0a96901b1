// The process's side of the system: its arguments and its console.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Sets standard output up for the converters' bytes: no line-end translation, UTF-8 names.
void prepare_console();

}  // namespace platform
