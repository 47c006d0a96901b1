// The program glt2gif's row.
#include "batch/program_rows.hpp"
#include "gif/gif_writer.hpp"

namespace {
// Two separate lines: without the comma the compiler would join both literals into one.
constexpr std::string_view unsupported[] = {
    "GLT2GIF has encountered an unhandled VGA register combination.",
    "Please send the GLT-file to the author."};
}  // namespace

// The name stays in capitals for the banner and syntax text; command_name lowers it for hints in
// error lines.
const convert::Program batch::glt2gif{
    .name = "GLT2GIF",
    .version = GLT_VERSION,
    .purpose = "Turns VGA screen captures into GIF87a pictures.",
    .will_create = " Will create one ore more .GIF files for each of the .GLT files.",
    .extension = "GIF",
    .media_type = "image/gif",
    .unsupported = unsupported,
    .encoder = gif::write_gif,
    .shows_progress = true,
    .file_before_planes = false,
};
