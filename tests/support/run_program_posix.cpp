#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tests/support/run_program.hpp"

namespace testing_support {
namespace {

// Reads both pipes to their ends, whichever the program writes first.
void read_both(int out_end, int err_end, RunResult& result) {
  pollfd ends[2] = {{out_end, POLLIN, 0}, {err_end, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  for (int open = 2; open > 0;) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(ends[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        into[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        ends[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options) {
  int pipe_ends[2], error_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  if (::pipe(error_ends) != 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], 1);
    ::dup2(error_ends[1], 2);
    for (const int end : {pipe_ends[0], pipe_ends[1], error_ends[0], error_ends[1]}) ::close(end);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (options.file_size_limit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(125);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  ::close(error_ends[1]);
  RunResult result;
  read_both(pipe_ends[0], error_ends[0], result);
  ::close(pipe_ends[0]);
  ::close(error_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (result.status != 0 && result.status != 203) std::fputs(result.err.c_str(), stderr);
  return result;
}

}  // namespace testing_support
