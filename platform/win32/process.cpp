#include "platform/process.hpp"

#include <windows.h>  // before the other Windows headers

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/win32/utf.hpp"

namespace platform {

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

}  // namespace platform
