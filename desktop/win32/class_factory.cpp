/*
 * Wraps one Create function in a COM class object, so that CreateInstance only has to refuse
 * aggregation and pass the request on. The counter defined here is shared by the whole DLL:
 * LockServer and the lifetime of each CountedObject both change it.
 */
#include "desktop/win32/class_factory.hpp"

#include <atomic>

#include "desktop/win32/com_support.hpp"

namespace glt_windows {

std::atomic<long> server_references{0};

namespace {

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(Create create) : create_(create) {}

  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return release(this, references_); }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(id, object);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      ++server_references;
    } else {
      --server_references;
    }
    return S_OK;
  }

 private:
  CountedObject counted_;
  std::atomic<ULONG> references_{1};
  Create create_;
};

}  // namespace

HRESULT create_class_factory(Create create, REFIID interface_id, void** object) {
  return guarded([&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The new factory holds one reference, this function's own. A successful QueryInterface makes
    // it 2 and Release leaves 1 for the caller; with an interface it does not know it stays at 1,
    // so Release deletes the factory.
    auto* factory = new ClassFactory(create);
    const HRESULT result = factory->QueryInterface(interface_id, object);
    factory->Release();
    return result;
  });
}

}  // namespace glt_windows
