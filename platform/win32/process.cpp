#include "platform/process.hpp"

#include <windows.h>  // before the other Windows headers

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "platform/console.hpp"
#include "platform/unfinished_files.hpp"
#include "platform/win32/utf.hpp"

namespace platform {
namespace {

// The control handler and the main thread meet through two flags, so that a temporary file is
// either made and remembered before the handler removes what is remembered, or not made at all.
std::atomic<bool> creating{false};  // an InterruptionsHeld lives
std::atomic<bool> ending{false};    // the handler is ending the process

bool usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// Runs on a thread of its own, which the system starts for the event. The main thread goes on
// meanwhile, so the process is ended here without running any of its exit code.
// Every event whose default handling ends the process: Ctrl+C, Ctrl+Break, the console window
// closed, the user logging off, the system shutting down.
BOOL WINAPI end_by_interruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
      event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  ending.store(true);
  while (creating.load()) Sleep(1);
  remove_unfinished();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);  // the status Ctrl+C gives
  return TRUE;
}

}  // namespace

// Both the system's standard handle and the C runtime's descriptor: console text goes through the
// descriptor, and a missing one could otherwise be given to a file the program opens.
void open_missing_standard_streams() {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (usable(GetStdHandle(kinds[descriptor]))) continue;
    const HANDLE nothing = CreateFileW(L"NUL", descriptor == 0 ? GENERIC_READ : GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nothing == INVALID_HANDLE_VALUE) continue;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(nothing),
                                       descriptor == 0 ? _O_RDONLY : _O_WRONLY | _O_BINARY);
    if (opened < 0) {
      CloseHandle(nothing);
      continue;
    }
    if (opened != descriptor) {
      _dup2(opened, descriptor);
      _close(opened);
    }
    SetStdHandle(kinds[descriptor], reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
  }
}

// Ctrl+C that the caller disabled (a process started in a new process group, for one) never
// reaches the handler: it stays ignored.
void remove_unfinished_on_interruption() {
  SetConsoleCtrlHandler(end_by_interruption, TRUE);
}

void ignore_lost_output() {}  // no signals here: a write that cannot be done simply fails

InterruptionsHeld::InterruptionsHeld() {
  creating.store(true);
  if (ending.load()) {  // the process is being ended: make nothing more
    creating.store(false);
    Sleep(INFINITE);
  }
}

InterruptionsHeld::~InterruptionsHeld() {
  creating.store(false);
}

std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(win32::narrow(words[i]));
  LocalFree(words);
  return out;
}

void prepare_console() {
  _setmode(_fileno(stdout), _O_BINARY);  // CR LF as written, not CR CR LF
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

const std::string_view line_end = "\r\n";

bool console_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace platform
