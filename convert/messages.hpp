// Verdicts and outcomes in the programs' words: the one place where their lines are worded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "capture/read_capture.hpp"

namespace convert {

struct Program;

// Why a capture gives no picture, or its picture is not written.
enum class Refusal {
  none,
  cannot_open,         // "Could'nt open <capture>"
  cannot_read,         // "Could not read <capture>"
  not_a_capture,       // "<capture> is not a Glimmet .GLT file !"
  newer_version,       // "The file <capture> was created ..." and "You should use ..."
  own_picture,         // "The file <capture> would be overwritten by its own picture."
  picture_is_capture,  // "The file <picture> is a capture; it is not replaced."
  made_in_this_run,    // "The picture <picture> was made from another capture in this run; ..."
  cannot_write,        // "Could not write <picture>"
  truncated,           // "The file <capture> is truncated."
  unsupported_layout,  // the program's own lines
  no_width,            // "The file <capture> holds no picture (its line width is 0)."
};

// The reader's verdict as a refusal; none for a capture that gives a picture.
Refusal refusal_of(capture::Verdict verdict);

// The names as the lines show them (platform::shown_name()).
struct ShownNames {
  std::string capture, picture;
};

// The lines of a refusal, in order.
std::vector<std::string> refusal_lines(Refusal refusal, const ShownNames& names,
                                       const Program& program);

// The two lines that name the capture and its picture: "Converting <capture>", "to <picture>".
std::vector<std::string> opening_lines(const ShownNames& names);

// "Warning: the file <capture> is truncated; the missing part is shown in colour 0."
std::string truncation_warning(const ShownNames& names);

// "The temporary file <name> could not be removed.": its folder would not let it go.
std::string temporary_left_line(const std::string& shown_temporary);

// The progress line's label and its ends.
inline constexpr std::string_view compressing = "Compressing : ";
inline constexpr std::string_view done = "Done.";
inline constexpr std::string_view failed = "Failed.";

// The words that follow a capture's name for a verdict ("is truncated."), as the programs' lines
// and the image viewers' errors use them; for unsupported_layout and out_of_memory, a sentence of
// the viewers' own.
std::string_view verdict_words(capture::Verdict verdict);

}  // namespace convert
