// Runs one of the programs as a user would, in a given folder, and keeps what it printed on
// standard output and standard error. When the program does not end with status 0 or 203 (a
// sanitizer's report, say), its standard error is passed on to the test's own as well.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1: none
  bool as_nobody = false;     // when the tests run as root, the program runs as user 65534
};

struct RunResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
};

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options = {});

}  // namespace testing_support
