// The command line read GNU style: options anywhere among the names, "--" ends them, short options
// grouped ("-rq"), a value attached or as the next argument ("-tout", "-t out", "-rqt out",
// "--target-directory=out", "--target-directory out"; -o FILE likewise). Long options are not
// abbreviated. "-" alone is a name: standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/program.hpp"

namespace batch {

struct CommandLine {
  std::vector<std::string> names;     // wildcards and names, in the order given
  std::optional<std::string> target;  // -t DIR, as typed
  std::optional<std::string> output;  // -o FILE, as typed; "-" for standard output
  bool help = false;                  // -h, --help, and the system's own switch ("/?" on Windows)
  bool version = false;
  bool recursive = false;
  bool quiet = false;
  bool info = false;
  convert::Encoder encoder = nullptr;  // chosen by one of the program's own options
  // The line for standard error when the command line cannot be used: "Unknown option -x; see
  // glt2gif --help", "Option -t needs a folder; see ...", "Option --quiet takes no value; see ...",
  // "Option --version stands alone; see ..."; empty when it can.
  std::string error;
};

CommandLine read_command_line(const std::vector<std::string>& arguments,
                              const convert::Program& program);

// The lines --help adds after the syntax text, one per option.
std::vector<std::string> option_lines(const convert::Program& program);

// The program's name as it is typed on POSIX systems: "glt2gif".
std::string command_name(const convert::Program& program);

}  // namespace batch
