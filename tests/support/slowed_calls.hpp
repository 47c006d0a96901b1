// Programs run under strace, which slows or fails chosen system calls on one path (Linux only),
// and the seam that fixes the names of the temporary files, so that a test knows which path to
// name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace testing_support {

inline const std::string strace = "/usr/bin/strace";

// Why strace cannot be used here, or nothing when it can.
inline std::string strace_unusable() {
#ifdef _WIN32
  return "strace reaches Linux system calls only; the Windows build's calls are not reached by it";
#else
  if (!std::filesystem::exists(strace)) return "strace is not installed";
  TempFolder probe;
  if (run_program(strace, {"-o", "/dev/null", "/bin/true"}, probe.path()).status != 0) {
    return "this machine does not let strace trace a program (ptrace refused)";
  }
  return "";
#endif
}

// The arguments that run `program` with `arguments` under strace, the system call `call` on
// `path` changed by `injection` (strace's words: "delay_exit=200000", "error=EIO:when=2").
inline std::vector<std::string> traced(const std::string& path, const std::string& call,
                                       const std::string& injection, const std::string& program,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-o",   "/dev/null",     "-P", path,
                                  "-e",   "trace=" + call, "-e", "inject=" + call + ":" + injection,
                                  program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// A fifth of a second: long enough for a test to act while the call is held, on a loaded machine
// too.
inline const std::string held_call = "delay_exit=200000";

// The seam programs' first unique number when a test chooses it: their temporary files are then
// named NAME~5a0000, NAME~5a0001 and so on, in the order they are made.
constexpr unsigned long first_number = 0x5a0000;

inline std::string temporary_name(const std::string& picture, unsigned long number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06lx", number & 0xFFFFFF);
  return picture + "~" + digits;
}

// The environment for a seam program with chosen numbers; LeakSanitizer cannot run traced.
inline std::vector<std::pair<std::string, std::string>> chosen_numbers() {
  return {{"GLT_UNIQUE_NUMBER", "5a0000"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
}

}  // namespace testing_support
