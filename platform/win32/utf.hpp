// UTF-8 outside the platform layer, UTF-16 for the wide Windows calls.
#pragma once

#include <string>

namespace platform::win32 {

std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace platform::win32
