#include "platform/unfinished_files.hpp"

#include <atomic>
#include <cstring>

namespace platform {
namespace {

// A slot's path is written while it is `filling`, and only a `held` slot is ever read by
// remove_unfinished(): the release store that makes it `held` orders the writes before it, and
// taking a slot back from `held` by compare-and-swap lets one caller alone remove each file. The
// handle is atomic of its own, as unfinished_closed() clears it while the slot is held.
enum State : int { empty, filling, held };
static_assert(std::atomic<int>::is_always_lock_free, "the handler may not wait on a lock");
static_assert(std::atomic<system::Handle>::is_always_lock_free, "nor on one for the handle");

// One picture is written at a time; a few slots leave room for tests that open more.
struct Slot {
  std::atomic<int> state{empty};
  std::atomic<system::Handle> handle{system::no_handle};
  system::Handle folder = system::no_handle;  // written with the name, while `filling`
  char name[4096] = {};
};
Slot slots[4];
constexpr int slot_count = sizeof slots / sizeof slots[0];

bool valid(UnfinishedSlot slot) {
  return slot >= 0 && slot < slot_count;
}

}  // namespace

UnfinishedSlot remember_unfinished(system::Handle handle, const system::Place& place) {
  if (place.name.empty() || place.name.size() >= sizeof slots[0].name) return not_remembered;
  for (int index = 0; index < slot_count; ++index) {
    Slot& slot = slots[index];
    int expected = empty;
    if (!slot.state.compare_exchange_strong(expected, filling, std::memory_order_acquire)) continue;
    std::memcpy(slot.name, place.name.c_str(), place.name.size() + 1);
    slot.folder = place.folder;
    slot.handle.store(handle, std::memory_order_relaxed);
    slot.state.store(held, std::memory_order_release);
    return index;
  }
  return not_remembered;
}

void unfinished_closed(UnfinishedSlot slot) {
  if (valid(slot)) slots[slot].handle.store(system::no_handle);
}

void forget_unfinished(UnfinishedSlot slot) {
  if (!valid(slot)) return;
  int expected = held;
  if (slots[slot].state.compare_exchange_strong(expected, empty, std::memory_order_acq_rel)) {
    system::release_place(slots[slot].folder);
  }
}

void remove_unfinished() noexcept {
  for (Slot& slot : slots) {
    int expected = held;
    if (slot.state.compare_exchange_strong(expected, empty, std::memory_order_acq_rel)) {
      system::close_and_remove(slot.handle.load(), slot.folder, slot.name);
    }
  }
}

}  // namespace platform
