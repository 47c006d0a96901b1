// The program glt2bmp's row.
#include "batch/program_rows.hpp"
#include "bmp/bmp_writer.hpp"

namespace {
constexpr std::string_view unsupported[] = {"This video mode is not (yet) supported !"};
}  // namespace

// The initializers must stand in the order in which Program declares its members, or the compiler
// rejects them. The options member is not named here and so takes its default value.
const convert::Program batch::glt2bmp{
    .name = "GLT2BMP",
    .version = GLT_VERSION,
    .purpose = "Turns VGA screen captures into 8-bit BMP pictures.",
    .will_create = " Will create one ore more .BMP files for each of the GLT files.",
    .extension = "BMP",
    .media_type = "image/bmp",
    .unsupported = unsupported,
    .encoder = bmp::write_bmp,
    .shows_progress = false,
    .file_before_planes = true,
};
