/*
 * Gives the process's standard input and output as Handle values for the file calls.
 */
#include <windows.h>

#include "platform/system_file.hpp"

namespace platform::system {
namespace {

Handle open_one(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  // Null means no such stream, the other a failed call.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return no_handle;
  return reinterpret_cast<Handle>(handle);
}

}  // namespace

Handle standard_input() {
  return open_one(STD_INPUT_HANDLE);
}

Handle standard_output() {
  return open_one(STD_OUTPUT_HANDLE);
}

}  // namespace platform::system
