#include <windows.h>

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
  unsigned slashes = 0;
  for (const wchar_t c : wide(argument)) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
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

}  // namespace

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
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(error_read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = error_write_end;
  for (const auto& [name, value] : options.environment) {
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  }
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      wide(folder).c_str(), &startup, &process);
  for (const auto& [name, value] : options.environment)
    SetEnvironmentVariableW(wide(name).c_str(), nullptr);
  CloseHandle(write_end);
  CloseHandle(error_write_end);
  RunResult result;
  if (!started) {
    CloseHandle(read_end);
    CloseHandle(error_read_end);
    return result;
  }
  std::thread error_reader([&] { result.err = read_all(error_read_end); });
  result.out = read_all(read_end);
  error_reader.join();
  CloseHandle(read_end);
  CloseHandle(error_read_end);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.status = static_cast<int>(status);
  if (result.status != 0 && result.status != 203) std::fputs(result.err.c_str(), stderr);
  return result;
}

}  // namespace testing_support
