// The temporary files of pictures still being written. When the process has to stop before a
// picture is complete (memory run out, an interruption), every one of them is closed and removed,
// so that no half picture is left beside the captures.
#pragma once

#include <string>

#include "platform/system_file.hpp"

namespace platform {

// Where a file is remembered, from remember_unfinished() to forget_unfinished().
using UnfinishedSlot = int;
constexpr UnfinishedSlot not_remembered = -1;

// Remembers an open temporary file until forget_unfinished(), at its place (system::place_of):
// the name is copied now and the place's folder kept, so that removing the file later needs no
// memory, however long its path. not_remembered when it cannot be: no place, a name too long for
// the room kept for it, or every slot taken; the caller must then not write the file, and still
// owns the place's folder.
UnfinishedSlot remember_unfinished(system::Handle handle, const system::Place& place);
// Called just before the file's handle is closed: from then on a stop only removes the file.
void unfinished_closed(UnfinishedSlot slot);
// Called once the file has been put in place or removed. Until then a stop still removes it
// (a file already renamed is no longer there to remove).
void forget_unfinished(UnfinishedSlot slot);

// Closes and removes every file still remembered. Allocates nothing and takes no lock, so that a
// signal handler, or on Windows the console's control handler on its own thread, may call it
// while remember_unfinished() or forget_unfinished() is half done.
void remove_unfinished() noexcept;

}  // namespace platform
