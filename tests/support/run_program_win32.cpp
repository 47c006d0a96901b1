/*
 * Starts a program with its standard streams on pipes and collects its output, errors and exit
 * status. The calling thread reads the output, one thread reads the errors and another writes the
 * input, so that no full pipe can hold the program up. When a test wants to act at the temporary
 * file, break_at_temporary takes over the output and polls both pipe and folder. The parent closes
 * its copies of the program's pipe ends right after the start, because the reads end only when no
 * writer is left.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/win32/utf.hpp"
#include "tests/support/run_program.hpp"

namespace testing_support {
namespace {

using platform::win32::wide;

// One argument as the program's CommandLineToArgvW will read it back.
std::wstring quoted(const std::string& argument) {
  std::wstring out = L"\"";
  // Backslashes are held back until the next character shows whether they stand before a quote,
  // where they need doubling.
  unsigned slashes = 0;
  for (const wchar_t c : wide(argument)) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // One backslash before a quote becomes three and the quote: two for the backslash, one to
    // escape the quote. Before other characters the count stays as it is.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// Everything the pipe brings until its writing ends are closed.
std::string read_all(HANDLE read_end) {
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

bool closed(const RunOptions& options, int descriptor) {
  for (const int d : options.closed_streams) {
    if (d == descriptor) return true;
  }
  return false;
}

bool temporary_exists(const std::string& folder, const std::string& picture) {
  WIN32_FIND_DATAW entry;
  // The pattern matches any ending after "~", so the number in the temporary name need not be
  // known.
  const HANDLE search = FindFirstFileW(wide(folder + "\\" + picture + "~*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Reads what the pipe holds now, without waiting; false once the writing side has gone.
bool read_available(HANDLE pipe, std::string& out) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  // Asks for no more than is known to be there, so ReadFile does not wait: 5000 bytes come as 4096
  // and 904.
  while (available > 0) {
    char chunk[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr))
      return false;
    out.append(chunk, got);
    available -= got;
  }
  return true;
}

// Reads the output while watching the folder; Ctrl+Break as soon as the temporary file appears.
void break_at_temporary(const PROCESS_INFORMATION& process, HANDLE output,
                        const std::string& folder, const std::string& picture, bool signal,
                        const std::function<void()>& at_temporary, RunResult& result) {
  bool sent = false;
  for (;;) {
    // The end is noted before the pipe is read, so the last pass still collects what the program
    // wrote before it ended. Until the file has been seen the wait is 0, as it may exist only
    // briefly; afterwards 10 ms spares the processor.
    const bool ended = WaitForSingleObject(process.hProcess, sent ? 10 : 0) != WAIT_TIMEOUT;
    read_available(output, result.out);
    if (ended) break;
    if (!sent && temporary_exists(folder, picture)) {
      sent = true;
      if (at_temporary) at_temporary();
      if (signal) {
        // The process id doubles as the group id because the program was started with
        // CREATE_NEW_PROCESS_GROUP.
        result.break_refused = !GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
      }
    }
  }
  // The pipe is closed here, so the caller must not close it again.
  CloseHandle(output);
}

}  // namespace

// A missing standard stream is a null handle; a signal is Ctrl+Break, sent to the program's own
// process group.
RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options) {
  std::wstring command = quoted(program);
  for (const std::string& argument : arguments) command += L" " + quoted(argument);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end, error_read_end, error_write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
  if (!CreatePipe(&error_read_end, &error_write_end, &inherit, 0)) {
    CloseHandle(read_end);
    CloseHandle(write_end);
    return {};
  }
  // The parent's ends must not be inherited: a program holding a reading end itself would not
  // notice that its reader had gone.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(error_read_end, HANDLE_FLAG_INHERIT, 0);
  if (options.output_gone_after == 0) {
    CloseHandle(read_end);
    read_end = nullptr;
  }
  HANDLE input_read_end = nullptr, input_write_end = nullptr;
  if (options.input && CreatePipe(&input_read_end, &input_write_end, &inherit, 0)) {
    // Likewise for the input: with a writing end of its own, the program would wait for an end
    // that does not come.
    SetHandleInformation(input_write_end, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = closed(options, 0) ? nullptr
                      : input_read_end   ? input_read_end
                                         : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = closed(options, 1) ? nullptr : write_end;
  startup.hStdError = closed(options, 2) ? nullptr : error_write_end;
  // CreateProcessW gets no environment block and passes on the test's own, so the variables are
  // set here for the whole test process until the program has started.
  for (const auto& [name, value] : options.environment) {
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  }
  // A group of its own keeps Ctrl+Break from reaching the test as well.
  const DWORD flags = options.signal_at_temporary != 0 ? CREATE_NEW_PROCESS_GROUP : 0;
  PROCESS_INFORMATION process{};
  // Under a loaded wine, starting a process now and then fails for no reason of the program's:
  // the start is tried again a few times, and said so, before the run counts as not started.
  BOOL started = FALSE;
  // At most five starts with four pauses of 200 ms between them.
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) {
      std::fprintf(stderr, "[   NOTE   ] starting %s again (error %lu)\n", program.c_str(),
                   GetLastError());
      Sleep(200);
    }
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                             wide(folder).c_str(), &startup, &process);
  }
  for (const auto& [name, value] : options.environment)
    SetEnvironmentVariableW(wide(name).c_str(), nullptr);
  CloseHandle(write_end);
  CloseHandle(error_write_end);
  if (input_read_end != nullptr) CloseHandle(input_read_end);
  // Fed alongside the reads: the program may write before it has read all.
  std::thread feeder([&options, input_write_end] {
    if (input_write_end == nullptr) return;
    // Parts of at most 64 KiB fit a DWORD whatever the input's size: 150000 bytes go as 65536,
    // 65536 and 18928.
    for (std::size_t at = 0; at < options.input->size();) {
      DWORD put = 0;
      const DWORD part =
          static_cast<DWORD>(std::min<std::size_t>(options.input->size() - at, 65536));
      if (!WriteFile(input_write_end, options.input->data() + at, part, &put, nullptr) || put == 0)
        break;
      at += put;
    }
    CloseHandle(input_write_end);
  });
  RunResult result;
  if (!started) {
    // The pipe's reading end is closed by now, so the feeder's write fails and the join returns.
    // The result keeps its status of -1.
    feeder.join();
    if (read_end != nullptr) CloseHandle(read_end);
    CloseHandle(error_read_end);
    return result;
  }
  // This thread writes result.err alone and the calling thread result.out, so no lock is needed;
  // err may be read after the join.
  std::thread error_reader([&] { result.err = read_all(error_read_end); });
  if (options.signal_at_temporary != 0 || options.at_temporary) {
    break_at_temporary(process, read_end, folder, options.temporary_of,
                       options.signal_at_temporary != 0, options.at_temporary, result);
  } else if (read_end != nullptr) {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      result.out.append(chunk, got);
      if (options.output_gone_after > 0 &&
          result.out.size() >= std::size_t(options.output_gone_after))
        break;
    }
    // After an early break this is the moment the reader goes: the program's next write fails.
    CloseHandle(read_end);
  }
  error_reader.join();
  feeder.join();
  CloseHandle(error_read_end);
  // The exit code is final only once the process has ended; before that Windows reports
  // STILL_ACTIVE.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Exception codes turn negative: 0xC0000005 becomes -1073741819. There is no signal here, so
  // result.signal stays 0.
  result.status = static_cast<int>(status);
  if (result.status != 0 && result.status != 203) std::fputs(result.err.c_str(), stderr);
  return result;
}

}  // namespace testing_support
