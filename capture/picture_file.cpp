#include "capture/picture_file.hpp"

#include "platform/console.hpp"

namespace capture {

void report_unwritten(const platform::OutputFile& picture) {
  platform::console_line("Could not write " + picture.target());
}

}  // namespace capture
