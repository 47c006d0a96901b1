// paired_runs [--per N] PAIRS REPEATS -- A ARGS... -- B ARGS...
//
// Times two commands as whole processes, interleaved so that a busy machine slows both alike: each
// pair runs A REPEATS times and B REPEATS times (every other pair B first) and gives the ratio of
// A's time to B's, A's divided by N first (N captures in one batch against one). Prints the
// median ratio, its min and max, and each side's median time of one run in milliseconds, on one
// line. Standard output of both goes to /dev/null.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Side {
  std::vector<char*> argv;
  std::vector<double> seconds;  // per run, one entry per pair
};

// Runs the command once; its time in seconds.
double run_once(Side& side) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawnp(&pid, side.argv[0], &actions, nullptr, side.argv.data(), environ) != 0) {
    std::fprintf(stderr, "paired_runs: cannot start %s\n", side.argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "paired_runs: %s failed\n", side.argv[0]);
    std::exit(1);
  }
  return took.count();
}

double run_repeats(Side& side, int repeats) {
  double total = 0;
  for (int i = 0; i < repeats; ++i) total += run_once(side);
  side.seconds.push_back(total / repeats);
  return total;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  double per = 1;
  if (argc > 2 && std::strcmp(argv[1], "--per") == 0) {
    per = std::atof(argv[2]);
    at = 3;
  }
  if (argc - at < 6 || std::strcmp(argv[at + 2], "--") != 0) {
    std::fprintf(stderr, "usage: paired_runs [--per N] PAIRS REPEATS -- A... -- B...\n");
    return 2;
  }
  const int pairs = std::atoi(argv[at]), repeats = std::atoi(argv[at + 1]);
  Side a, b;
  Side* filling = &a;
  for (int i = at + 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && filling == &a) {
      filling = &b;
      continue;
    }
    filling->argv.push_back(argv[i]);
  }
  a.argv.push_back(nullptr);
  b.argv.push_back(nullptr);
  run_once(a);  // both warmed up: binaries and files in the page cache
  run_once(b);
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double time_a = 0, time_b = 0;
    if (pair % 2 == 0) {
      time_a = run_repeats(a, repeats);
      time_b = run_repeats(b, repeats);
    } else {
      time_b = run_repeats(b, repeats);
      time_a = run_repeats(a, repeats);
    }
    ratios.push_back(time_a / per / time_b);
  }
  std::printf("%.3f %.3f %.3f %.3f %.3f\n", median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()), median(a.seconds) * 1e3,
              median(b.seconds) * 1e3);
  return 0;
}
