// The program glt2png's row, with its option --smallest.
#include "batch/program_rows.hpp"
#include "png/png_writer.hpp"

namespace {
constexpr std::string_view unsupported[] = {"This video mode is not (yet) supported !"};
// The name carries its dashes because read_long compares it with them. It has no letter, so it
// cannot join a short group.
constexpr convert::ProgramOption options[] = {
    {"--smallest", "Spend more time for the smallest file that keeps the indices.",
     png::write_smallest_png},
};
}  // namespace

// Batch uses write_png unless --smallest has put write_smallest_png into the command line's
// encoder.
const convert::Program batch::glt2png{
    .name = "GLT2PNG",
    .version = GLT_VERSION,
    .purpose = "Turns VGA screen captures into palette PNG pictures.",
    .will_create = " Will create one .PNG file for each of the .GLT files.",
    .extension = "PNG",
    .media_type = "image/png",
    .unsupported = unsupported,
    .encoder = png::write_png,
    .shows_progress = true,
    .file_before_planes = false,
    .options = options,
};
