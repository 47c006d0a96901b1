/*
 * Starts the program in a forked child and collects what it prints through two pipes. The child
 * sets itself up in start() from the options and then becomes the program; the parent drains both
 * pipes in one poll loop and reaps the child afterwards. When a signal is wanted, an inotify watch
 * on the folder joins that loop, set up before the fork so that no file creation is missed.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/reachable_copy.hpp"
#include "tests/support/run_program.hpp"

extern char** environ;

namespace testing_support {
namespace {

// In the child, between fork and exec: the process as the options describe it.
[[noreturn]] void start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder, const RunOptions& options, int output,
                        int error) {
  ::dup2(output, 1);
  ::dup2(error, 2);
  ::close(output);
  ::close(error);
  // Failed set-ups end with 126 (folder), 125 (change of user) or 127 (exec), which the parent
  // reports like any exit status.
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                       static_cast<rlim_t>(options.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  const rlimit no_core{0, 0};  // SIGQUIT's default action would leave a core file in the folder
  ::setrlimit(RLIMIT_CORE, &no_core);
  // An ignored signal stays ignored across exec, unlike a handler.
  if (options.ignored_signal != 0) ::signal(options.ignored_signal, SIG_IGN);
  // The user goes last: once root is given up, the groups can no longer be changed.
  if (options.as_nobody && ::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
    ::_exit(125);
  }
  // Closed only now, since the dup2 calls above would open 1 and 2 again.
  for (const int descriptor : options.closed_streams) ::close(descriptor);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // With no_argument_vector, execve gets the address of this closing null, so the list is empty.
  argv.push_back(nullptr);
  ::execve(program.c_str(),
           options.no_argument_vector ? argv.data() + argv.size() - 1 : argv.data(), environ);
  ::_exit(127);
}

// True when one of the inotify events in `events` is the creation of `picture`'s temporary file.
bool names_temporary(const char* events, ssize_t size, const std::string& picture) {
  const std::string prefix = picture + "~";
  // Events vary in length: a fixed header, then len bytes of padded name. For picture "A.GIF" the
  // name "A.GIF~5a0000" matches and "A.GIF" does not.
  for (ssize_t at = 0; at < size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    if (event->len > 0 && std::strncmp(event->name, prefix.c_str(), prefix.size()) == 0)
      return true;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return false;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options) {
  int pipe_ends[2], error_ends[2];
  // The copies dup2 makes lose O_CLOEXEC, so the program keeps just those and the pipes end with
  // it.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
  if (::pipe2(error_ends, O_CLOEXEC) != 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {};
  }
  int watch = -1;
  if (options.signal_at_temporary != 0) {
    watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return {};
  }
  int output = pipe_ends[0];
  // Closed before the fork, so even the program's first write finds no reader.
  if (options.output_gone_after == 0) {
    ::close(output);
    output = -1;
  }
  const bool as_nobody = options.as_nobody && ::geteuid() == 0;
  const std::string path = as_nobody ? reachable_copy(program) : program;
  const pid_t child = ::fork();
  if (child == 0) start(path, arguments, folder, options, pipe_ends[1], error_ends[1]);
  ::close(pipe_ends[1]);
  ::close(error_ends[1]);
  RunResult result;
  // Read both outputs and watch the folder at once: the program blocks when a pipe is full.
  pollfd waiting[3] = {{output, POLLIN, 0}, {error_ends[0], POLLIN, 0}, {watch, POLLIN, 0}};
  // poll skips negative descriptors, so an entry set to -1 is finished; the loop ends when all
  // three are.
  while (waiting[0].fd >= 0 || waiting[1].fd >= 0 || waiting[2].fd >= 0) {
    if (::poll(waiting, 3, -1) < 0) continue;
    // Aligned because names_temporary reads inotify_event structures straight from it.
    char chunk[4096] __attribute__((aligned(alignof(inotify_event))));
    if (waiting[2].revents != 0) {
      const ssize_t got = ::read(watch, chunk, sizeof chunk);
      if (got > 0 && names_temporary(chunk, got, options.temporary_of)) {
        ::kill(child, options.signal_at_temporary);
        waiting[2].fd = -1;
      }
    }
    if (waiting[1].revents != 0) {
      const ssize_t got = ::read(error_ends[0], chunk, sizeof chunk);
      if (got > 0) {
        result.err.append(chunk, static_cast<std::size_t>(got));
      } else {
        waiting[1].fd = -1;
      }
    }
    if (waiting[0].revents != 0) {
      const ssize_t got = ::read(output, chunk, sizeof chunk);
      if (got > 0) result.out.append(chunk, static_cast<std::size_t>(got));
      const bool reader_goes = options.output_gone_after > 0 &&
                               result.out.size() >= std::size_t(options.output_gone_after);
      // Closing the reading end here makes the program's later writes fail, as when `head` leaves.
      if (got <= 0 || reader_goes) {
        ::close(output);
        output = -1;
        waiting[0].fd = -1;
        waiting[2].fd = -1;  // the program has ended, or its reader has gone: no signal now
      }
    }
  }
  ::close(error_ends[0]);
  if (watch >= 0) ::close(watch);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (result.status != 0 && result.status != 203 && result.signal == 0) {
    std::fputs(result.err.c_str(), stderr);
  }
  return result;
}

}  // namespace testing_support
