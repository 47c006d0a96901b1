#include "platform/unfinished_files.hpp"

#include <atomic>
#include <cstring>

namespace platform {
namespace {

// A slot's handle and path are written while it is `filling`, and only a `held` slot is ever
// read by remove_unfinished(): the release store that makes it `held` orders the writes before
// it, and taking a slot back from `held` by compare-and-swap lets one caller alone close and
// remove each file.
enum State : int { empty, filling, held };
static_assert(std::atomic<int>::is_always_lock_free, "the handler may not wait on a lock");

// One picture is written at a time; a few slots leave room for tests that open more.
struct Slot {
  std::atomic<int> state{empty};
  system::Handle handle = system::no_handle;
  char path[4096] = {};
};
Slot slots[4];

}  // namespace

void remember_unfinished(system::Handle handle, const std::string& path) {
  if (path.size() >= sizeof slots[0].path) return;
  for (Slot& slot : slots) {
    int expected = empty;
    if (!slot.state.compare_exchange_strong(expected, filling, std::memory_order_acquire)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.handle = handle;
    slot.state.store(held, std::memory_order_release);
    return;
  }
}

void forget_unfinished(system::Handle handle) {
  for (Slot& slot : slots) {
    int expected = held;
    if (slot.handle == handle) {
      slot.state.compare_exchange_strong(expected, empty, std::memory_order_acq_rel);
    }
  }
}

void remove_unfinished() noexcept {
  for (Slot& slot : slots) {
    int expected = held;
    if (slot.state.compare_exchange_strong(expected, empty, std::memory_order_acq_rel)) {
      system::close_and_remove(slot.handle, slot.path);
    }
  }
}

}  // namespace platform
