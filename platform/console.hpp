// Standard output and standard error as the converters use them: raw bytes, every line ended with
// CR LF on every system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void console_write(std::string_view text);
void console_line(std::string_view text = {});
void console_flush();
// For text that shows progress: on a terminal it goes out now; elsewhere it waits in the buffer
// with the rest, so that the same bytes leave in fewer, larger writes.
void console_show();
// Whether standard output is a terminal (a console window on Windows); asked once.
bool console_is_terminal();

// From console_hold() on, the text written to standard output is kept back, until
// console_end_hold() ends the hold and gives it to the caller, who may write it or drop it: a
// quiet batch shows the lines of a capture only when something went wrong with it.
void console_hold();
std::string console_end_hold();

// A line on standard error, ended with CR LF like those on standard output, which is flushed
// first so that both keep their order on one terminal.
void console_error_line(std::string_view text);

}  // namespace platform
