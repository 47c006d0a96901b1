#include "platform/unfinished_files.hpp"

#include <csignal>
#include <cstring>

namespace platform {
namespace {

// One picture is written at a time; a few slots leave room for tests that open more.
struct Slot {
  volatile std::sig_atomic_t used = 0;
  system::Handle handle = system::no_handle;
  char path[4096] = {};
};
Slot slots[4];

}  // namespace

void remember_unfinished(system::Handle handle, const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.used || path.size() >= sizeof slot.path) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.handle = handle;
    slot.used = 1;
    return;
  }
}

void forget_unfinished(system::Handle handle) {
  for (Slot& slot : slots) {
    if (slot.used && slot.handle == handle) slot.used = 0;
  }
}

void remove_unfinished() noexcept {
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    slot.used = 0;
    system::close_and_remove(slot.handle, slot.path);
  }
}

}  // namespace platform
