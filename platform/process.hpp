// The process's side of the system: its standard streams, the signals that end it, its arguments
// and its console.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Opens each standard stream that the caller left closed on the null device, so that no file the
// converters open can take its place and receive console text. Called before anything else.
void open_missing_standard_streams();

// An interruption, any signal or console event that would end the process (Ctrl+C, a termination
// request, a closed terminal, SIGUSR1, a CPU time limit, a crash), removes the temporary file of
// the picture being written and then ends the process as that interruption would have. One the
// caller already had ignored stays ignored, as under nohup.
void remove_unfinished_on_interruption();

// While one lives, an interruption waits: a temporary file is created and remembered as
// unfinished in one step, so that no interruption falls between the two. Not nested, but for the
// out-of-memory stop, which may come inside one and never returns.
class InterruptionsHeld {
 public:
  InterruptionsHeld();
  ~InterruptionsHeld();
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
};

// A console that goes away, or a file that reaches the size limit, becomes a failed write instead
// of the end of the process: console text that cannot be written is dropped, the picture gets its
// "Could not write" line.
void ignore_lost_output();

// The arguments after the program's name, in UTF-8; none when the caller gave not even a name.
std::vector<std::string> arguments(int argc, char** argv);

// Sets standard output up for the converters' bytes: no line-end translation, UTF-8 names.
void prepare_console();

}  // namespace platform
