// Standard output and standard error as the converters use them: raw bytes, every line ended with
// the system's own line end (LF on POSIX systems, CR LF on Windows).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "\n" on POSIX systems and in the page, "\r\n" on Windows.
extern const std::string_view line_end;

void console_write(std::string_view text);
void console_line(std::string_view text = {});
void console_flush();
// For text that shows progress: on a terminal it goes out now; elsewhere it waits in the buffer
// with the rest, so that the same bytes leave in fewer, larger writes.
void console_show();
// Whether standard output is a terminal (a console window on Windows); asked once.
bool console_is_terminal();

// From console_hold() on, the text written to standard output and the lines for standard error
// are kept back, in their order, until console_end_hold() ends the hold and gives them to the
// caller, who may write them or drop them: a quiet batch shows the lines of a capture only when
// something went wrong with it, and then all of them on standard error.
void console_hold();
std::string console_end_hold();

// A line on standard error, ended like those on standard output, which is flushed first so that
// both keep their order on one terminal.
void console_error_line(std::string_view text);
// Text on standard error as it is, standard output flushed first.
void console_error_write(std::string_view text);

// From here on every line goes to standard error: standard output carries a picture.
void console_all_to_error();

}  // namespace platform
