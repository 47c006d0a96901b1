// What every COM object of the DLL shares: the count of live objects and server locks that
// DllCanUnloadNow reads, and the guard that keeps any exception from crossing into the host
// (Explorer, a viewer), which would end it.
#pragma once

#include <windows.h>

#include <atomic>
#include <new>

namespace glt_windows {

// Objects alive and IClassFactory::LockServer locks held.
extern std::atomic<long> server_references;

// Counts one object for as long as it lives.
struct CountedObject {
  CountedObject() { ++server_references; }
  ~CountedObject() { --server_references; }
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;
};

template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// The reference count of an object with one owner count, deleting it at zero.
template <class Object>
ULONG release(Object* object, std::atomic<ULONG>& references) {
  const ULONG left = --references;
  if (left == 0) delete object;
  return left;
}

// A new object of the class, asked for the interface `interface_id`: what a class factory's
// CreateInstance gives.
template <class Object>
HRESULT create_object(REFIID interface_id, void** object) noexcept {
  return guarded([&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    auto* made = new Object;
    const HRESULT result = made->QueryInterface(interface_id, object);
    made->Release();
    return result;
  });
}

}  // namespace glt_windows
