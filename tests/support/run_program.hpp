// Runs one of the programs as a user would, in a given folder, and keeps what it printed on
// standard output and standard error. When the program does not end with status 0 or 203 (a
// sanitizer's report, say), its standard error is passed on to the test's own as well.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
  long file_size_limit = -1;                                     // RLIMIT_FSIZE in bytes; -1: none
  long open_files_limit = -1;  // RLIMIT_NOFILE (POSIX only); -1: the test's own
  // When the tests run as root, the program runs as user 65534, from a copy that user may reach.
  bool as_nobody = false;
  // The same for this user, with these groups beside its own.
  struct User {
    unsigned uid = 0, gid = 0;
    std::vector<unsigned> groups;
  };
  std::optional<User> as_user;
  int umask = -1;                   // the program's file mode mask; -1: the test's own
  std::vector<int> closed_streams;  // standard descriptors (0, 1, 2) the program starts without
  // Standard output is a pipe whose reader goes away once it has read this many bytes (0: before
  // the program starts, as `| head -c 0`); -1: it reads to the end.
  long output_gone_after = -1;
  // Standard input is a pipe that carries these bytes, then ends; none: the test's own.
  std::optional<std::string> input;
  // Standard output is a pseudo-terminal, as in a terminal window; standard error stays a pipe.
  // POSIX only.
  bool output_terminal = false;
  bool error_on_terminal = false;   // with output_terminal: standard error on it too
  bool no_argument_vector = false;  // started with argc == 0: neither its name nor the arguments
  int ignored_signal = 0;           // ignored when the program starts, as under nohup
  // Sent once, as soon as the temporary file of the picture `temporary_of` ("NAME~xxxxxx")
  // appears in the folder (or, with `at_first_write`, is first written; Linux only). On Windows
  // any value stands for Ctrl+Break, sent to the program's own process group.
  int signal_at_temporary = 0;
  std::string temporary_of;
  bool at_first_write = false;
  std::function<void()> at_temporary;  // run at that moment too, before the signal is sent
  // The program is a tracer (strace) that runs the converter: the signal goes to the process it
  // traces.
  bool signal_the_traced = false;
};

struct RunResult {
  int status = -1;             // exit status; -1 when the program did not exit normally
  int signal = 0;              // the signal that ended the program, 0 when it exited
  std::string out;             // standard output, byte for byte
  std::string err;             // standard error, byte for byte
  bool break_refused = false;  // Windows: the console would not pass Ctrl+Break on
  long peak_memory_kb = 0;     // the most memory the program held at once (POSIX); 0: unknown
};

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options = {});

}  // namespace testing_support
