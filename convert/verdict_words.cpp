// The words of the reader's verdicts, in a file of their own so that the image viewers, which
// need only these, link none of the programs' other lines.
#include "convert/messages.hpp"

namespace convert {

std::string_view verdict_words(capture::Verdict verdict) {
  switch (verdict) {
    case capture::Verdict::picture:
      return "";
    case capture::Verdict::not_a_capture:
      return "is not a Glimmet .GLT file !";
    case capture::Verdict::newer_version:
      return "was created using a newer version of Glimmet";
    case capture::Verdict::truncated:
      return "is truncated.";
    case capture::Verdict::unsupported_layout:
      return "holds a video mode that is not (yet) supported !";
    case capture::Verdict::no_width:
      return "holds no picture (its line width is 0).";
    case capture::Verdict::out_of_memory:
      return "cannot be read: out of memory.";
  }
  return "";
}

}  // namespace convert
