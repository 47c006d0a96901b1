// The picture's side of a conversion, the same in every converter: what may be at the picture's
// name before it is written, and the lines for a picture that could or could not be written.
#pragma once

#include <string>

#include "platform/file_stream.hpp"

namespace capture {

// Whether the picture may be written under its name, asked after the "to" line. Refused, with
// the line that says why: a capture at that name (it begins with the capture signature; a link
// there is followed), which is never replaced; something there that cannot be read, which may
// not be replaced ("Could not write <picture>"); a picture that this run has made from another
// capture, known by the file's identity, so that two spellings of one name count as one (and, in
// a folder that ignores case, by the case-folded name: see created()).
bool may_write_picture(const std::string& picture);

// Whether the picture's temporary file was made; when it was not, the line that says so: "Could
// not write <picture>". A capture put at the picture's name since may_write_picture() looked is
// not replaced either: the picture is given up with the capture's line; nor, in a folder that
// ignores case, a picture of this run under another spelling of the name.
bool created(platform::OutputFile& picture);

// The line for a picture that could not be written: "Could not write <picture>", or, when a
// capture was put at its name while it was written, "The file <picture> is a capture; it is not
// replaced."; then "The temporary file <name> could not be removed." for one left behind.
void report_unwritten(const platform::OutputFile& picture);

// Puts a picture whose compression showed its progress in place, and ends the progress line:
// "Done.", or "Failed." and the line report_unwritten() gives. True when the picture is in place
// and nothing was left behind.
bool commit_after_progress(platform::OutputFile& picture);

}  // namespace capture
