#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.hpp"
#include "platform/unfinished_files.hpp"

namespace platform {
namespace {

// Every signal whose default action ends the process (terminate or core) and that a handler may
// catch: SIGKILL and SIGSTOP cannot be. SIGPIPE and SIGXFSZ are left out, as ignore_lost_output()
// turns them into failed writes.
constexpr int fixed_interruptions[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__  // terminate here; on the BSDs SIGIO is ignored by default
    SIGSTKFLT, SIGIO,   SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
sigset_t mask_before_hold;

// The fixed list and the real-time signals, whose default action is to terminate as well.
template <typename Each>
void for_each_interruption(Each each) {
  for (const int number : fixed_interruptions) each(number);
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) each(number);
#endif
}

sigset_t interruption_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_interruption([&](int number) { sigaddset(&set, number); });
  return set;
}

// Runs with every interruption blocked. Only async-signal-safe calls: the registry's removal,
// sigaction, sigprocmask, raise. A fault the program itself caused (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, abort's SIGABRT) ends it the same way, the core dump as the default action would.
void end_by_interruption(int number) {
  remove_unfinished();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(number);  // ends the process with this signal's own status
  ::_exit(128 + number);
}

// The null device on `descriptor`, or, where there is none, an empty pipe: reads end at once,
// writes fail.
void open_on_nothing(int descriptor) {
  int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
  if (opened < 0) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    opened = descriptor == 0 ? ends[0] : ends[1];
    ::close(descriptor == 0 ? ends[1] : ends[0]);
  }
  if (opened != descriptor) {
    ::dup2(opened, descriptor);
    ::close(opened);
  }
}

}  // namespace

void open_missing_standard_streams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) open_on_nothing(descriptor);
  }
}

// One call a signal sets the handler and reads what was there; one the caller ignores (nohup) is
// put back. All are held meanwhile: an ignored signal that comes in between is dropped as it is
// ignored again, never handled.
void remove_unfinished_on_interruption() {
  struct sigaction action = {};
  action.sa_handler = end_by_interruption;
  action.sa_mask = interruption_set();
  sigset_t mask_before;
  ::sigprocmask(SIG_BLOCK, &action.sa_mask, &mask_before);
  for_each_interruption([&](int number) {
    struct sigaction before;
    if (::sigaction(number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
      ::sigaction(number, &before, nullptr);
  });
  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

void ignore_lost_output() {
  ::signal(SIGPIPE, SIG_IGN);  // a console that went away: the write fails with EPIPE
  ::signal(SIGXFSZ, SIG_IGN);  // the file size limit: the write fails with EFBIG
}

InterruptionsHeld::InterruptionsHeld() {
  const sigset_t set = interruption_set();
  ::sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

InterruptionsHeld::~InterruptionsHeld() {
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);  // one that came meanwhile runs now
}

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 1) return {};  // started with an empty argument vector
  return {argv + 1, argv + argc};
}

void prepare_console() {}  // standard output already passes bytes unchanged

const std::string_view line_end = "\n";

bool console_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace platform
