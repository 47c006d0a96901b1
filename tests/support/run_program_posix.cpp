/*
 * Starts a program in a forked child and gathers what it prints, how it ended and how much memory
 * it used. run_program opens the pipes (or a pseudo-terminal) and the folder watch before it
 * forks; start then turns the child into the process the options describe and execs it. Meanwhile
 * the parent runs one poll loop over output, errors and watch, while a second thread feeds the
 * input. The child is reaped after both outputs have ended or been closed.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/reachable_copy.hpp"
#include "tests/support/run_program.hpp"

extern char** environ;

namespace testing_support {
namespace {

// chdir, also to a folder whose path is longer than the system takes in one call: then a
// stretch of whole components at a time. No allocation: it runs between fork and exec.
bool change_folder(const std::string& folder) {
  if (::chdir(folder.c_str()) == 0) return true;
  // Any other error is final. A failed chdir leaves the working folder as it was, so a relative
  // path can still be walked from its start.
  if (errno != ENAMETOOLONG) return false;
  char stretch[1024];
  // "/aa/bb" is entered as "/aa", then "bb": the first piece keeps its slash, later ones drop
  // theirs to count from the folder just entered.
  for (std::size_t from = 0; from < folder.size();) {
    std::size_t end = folder.find('/', from + 1);
    if (end == std::string::npos) end = folder.size();
    const std::size_t size = std::min(end - from, sizeof stretch - 1);
    std::memcpy(stretch, folder.data() + from, size);
    stretch[size] = '\0';
    if (::chdir(from == 0 && folder[0] == '/' ? stretch : stretch + (stretch[0] == '/')) != 0) {
      return false;
    }
    from = end;
  }
  return true;
}

// In the child, between fork and exec: the process as the options describe it.
[[noreturn]] void start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder, const RunOptions& options, int output, int error,
                        int input) {
  // dup2 clears close-on-exec on the new descriptor, so 0, 1 and 2 outlive execve while the pipe's
  // own descriptors do not.
  if (input >= 0) ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(options.error_on_terminal ? output : error, 2);
  ::close(output);
  ::close(error);
  // Entered before the user changes, so root's rights still apply to the path. The exit codes tell
  // the failures apart: 126 the folder, 125 the user, 127 the exec.
  if (!change_folder(folder)) ::_exit(126);
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.file_size_limit >= 0) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise it again.
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                       static_cast<rlim_t>(options.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.open_files_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.open_files_limit),
                       static_cast<rlim_t>(options.open_files_limit)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  const rlimit no_core{0, 0};  // SIGQUIT's default action would leave a core file in the folder
  ::setrlimit(RLIMIT_CORE, &no_core);
  // An ignored signal stays ignored across execve, whereas a handler would be reset.
  if (options.ignored_signal != 0) ::signal(options.ignored_signal, SIG_IGN);
  if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
  // Groups go first and the user last: after setuid the process has no right left to change its
  // groups. When the tests do not run as root, the option is passed over.
  if (options.as_nobody && ::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
    ::_exit(125);
  }
  // With as_nobody set as well, the effective user is already 65534 here and this block is
  // skipped.
  if (options.as_user && ::geteuid() == 0) {
    const std::vector<gid_t> groups(options.as_user->groups.begin(), options.as_user->groups.end());
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(options.as_user->gid) != 0 ||
        ::setuid(options.as_user->uid) != 0) {
      ::_exit(125);
    }
  }
  for (const int descriptor : options.closed_streams) ::close(descriptor);
  // execve wants a null-terminated array. For argc == 0 it gets the address of that last null, so
  // the list is empty from the start.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execve(program.c_str(),
           options.no_argument_vector ? argv.data() + argv.size() - 1 : argv.data(), environ);
  ::_exit(127);
}

// True when one of the inotify events in `events` names `picture`'s temporary file.
bool names_temporary(const char* events, ssize_t size, const std::string& picture) {
  // The "~" belongs to the prefix, so that for "a.bmp" an event on "a.bmp" itself does not count.
  const std::string prefix = picture + "~";
  for (ssize_t at = 0; at < size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    if (event->len > 0 && std::strncmp(event->name, prefix.c_str(), prefix.size()) == 0)
      return true;
    // Events vary in length: len counts the name with its padding, so a 16-byte header with len 16
    // puts the next event 32 bytes on.
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return false;
}

// The process that `tracer` runs: the first of its children.
pid_t traced_by(pid_t tracer) {
  const std::string list =
      "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
  std::FILE* children = std::fopen(list.c_str(), "r");
  // Without a readable list, or with no child in it, the tracer itself is returned and gets the
  // signal.
  if (children == nullptr) return tracer;
  long child = 0;
  const bool read = std::fscanf(children, "%ld", &child) == 1;
  std::fclose(children);
  return read ? static_cast<pid_t>(child) : tracer;
}

// A pseudo-terminal: its controlling side in ends[0], the program's in ends[1], as a pipe's.
bool open_terminal(int ends[2]) {
  // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal.
  ends[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends[0] < 0) return false;
  // The program's side can be opened only after grantpt and unlockpt have succeeded.
  const char* name =
      ::grantpt(ends[0]) == 0 && ::unlockpt(ends[0]) == 0 ? ::ptsname(ends[0]) : nullptr;
  ends[1] = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends[1] >= 0) return true;
  ::close(ends[0]);
  return false;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options) {
  int pipe_ends[2], error_ends[2];
  // Close-on-exec keeps the parent's ends out of the program; a reading end left open there would
  // hide that the reader has gone.
  if (options.output_terminal ? !open_terminal(pipe_ends) : ::pipe2(pipe_ends, O_CLOEXEC) != 0)
    return {};
  if (::pipe2(error_ends, O_CLOEXEC) != 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {};
  }
  int watch = -1;
  if (options.signal_at_temporary != 0 || options.at_temporary) {
    // The watch stands before the fork, so a temporary file made at once is not missed.
    watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(),
                                         options.at_first_write ? IN_MODIFY : IN_CREATE) < 0)
      return {};
  }
  int output = pipe_ends[0];
  if (options.output_gone_after == 0) {
    ::close(output);
    // poll passes over a negative descriptor; -1 marks a source as finished here and in the loop
    // below.
    output = -1;
  }
  const bool as_other_user = (options.as_nobody || options.as_user) && ::geteuid() == 0;
  // Copied before the fork, while this process still has root's rights to read the program.
  const std::string path = as_other_user ? reachable_copy(program) : program;
  int input_ends[2] = {-1, -1};
  if (options.input && ::pipe2(input_ends, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0)
    start(path, arguments, folder, options, pipe_ends[1], error_ends[1], input_ends[0]);
  ::close(pipe_ends[1]);
  ::close(error_ends[1]);
  std::thread feeder;
  if (options.input) {  // fed alongside the reads: the program may write before it has read all
    ::close(input_ends[0]);
    // The thread holds a reference to options, so it has to be joined before run_program returns.
    feeder = std::thread([&options, end = input_ends[1]] {
      sigset_t pipe_signal;  // a program that reads no more: EPIPE for this thread alone
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      // A write may take part of the bytes; `at` moves on by what was taken. Closing the end
      // afterwards is what shows the program the end of its input.
      for (std::size_t at = 0; at < options.input->size();) {
        const ssize_t put = ::write(end, options.input->data() + at, options.input->size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;  // the program has stopped reading
        at += static_cast<std::size_t>(put);
      }
      ::close(end);
    });
  }
  RunResult result;
  // Read both outputs and watch the folder at once: the program blocks when a pipe is full.
  pollfd waiting[3] = {{output, POLLIN, 0}, {error_ends[0], POLLIN, 0}, {watch, POLLIN, 0}};
  while (waiting[0].fd >= 0 || waiting[1].fd >= 0 || waiting[2].fd >= 0) {
    if (::poll(waiting, 3, -1) < 0) continue;
    // Aligned because names_temporary reads inotify_event structures straight from this buffer.
    char chunk[4096] __attribute__((aligned(alignof(inotify_event))));
    if (waiting[2].revents != 0) {
      const ssize_t got = ::read(watch, chunk, sizeof chunk);
      if (got > 0 && names_temporary(chunk, got, options.temporary_of)) {
        if (options.at_temporary) options.at_temporary();
        if (options.signal_at_temporary != 0) {
          ::kill(options.signal_the_traced ? traced_by(child) : child, options.signal_at_temporary);
        }
        // Dropping the watch makes the callback and the signal happen once, however many temporary
        // files follow.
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
      // Checked after a whole chunk: with a limit of 10, a first read of 4096 bytes is kept in
      // full before the reader goes.
      const bool reader_goes = options.output_gone_after > 0 &&
                               result.out.size() >= std::size_t(options.output_gone_after);
      // A pseudo-terminal whose other side has closed gives an error (EIO) instead of 0, so both
      // mean the end.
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
  if (feeder.joinable()) feeder.join();
  int status = 0;
  // wait4 gives the usage of this one child, where getrusage would mix in the children of earlier
  // runs.
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  result.peak_memory_kb = usage.ru_maxrss;  // kilobytes on Linux
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // A program ended by a signal has status -1 but is left out here, since tests send signals on
  // purpose.
  if (result.status != 0 && result.status != 203 && result.signal == 0) {
    std::fputs(result.err.c_str(), stderr);
  }
  return result;
}

}  // namespace testing_support
