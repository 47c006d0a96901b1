// The temporary files of pictures still being written. When the process has to stop before a
// picture is complete (memory run out, an interrupting signal), every one of them is closed and
// removed, so that no half picture is left beside the captures.
#pragma once

#include <string>

#include "platform/system_file.hpp"

namespace platform {

// Remembers an open temporary file until forget_unfinished(); the path is copied now, so that
// removing it later needs no memory.
void remember_unfinished(system::Handle handle, const std::string& path);
void forget_unfinished(system::Handle handle);

// Closes and removes every file still remembered. Allocates nothing and takes no lock, so that a
// signal handler may call it.
void remove_unfinished() noexcept;

}  // namespace platform
