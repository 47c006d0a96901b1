// The page makes no files: nothing is ever left unfinished.
#include "platform/unfinished_files.hpp"

namespace platform {

void remove_unfinished() noexcept {}

}  // namespace platform
