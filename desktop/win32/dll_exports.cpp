// The DLL's entry points, as COM and regsvr32 call them. `regsvr32 glt_thumbnail.dll` registers
// machine-wide where the caller may write there (an administrator), per user otherwise;
// `regsvr32 /n /i:user glt_thumbnail.dll` per user always; /u removes what either made.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "desktop/win32/class_factory.hpp"
#include "desktop/win32/class_ids.hpp"
#include "desktop/win32/com_support.hpp"
#include "desktop/win32/registration.hpp"
#include "desktop/win32/thumbnail_provider.hpp"
#include "desktop/win32/wic_decoder.hpp"

namespace {

using namespace glt_windows;

std::wstring module_path() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&module_path), &module);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

enum class Scope { machine, user, writable };

// The classes key to register under: HKLM's, or HKCU's where HKLM's may not be written.
HRESULT open_classes(Scope scope, HKEY& classes) {
  if (scope != Scope::user) {
    const LSTATUS status =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE | DELETE, nullptr, &classes, nullptr);
    if (status == ERROR_SUCCESS) return S_OK;
    if (scope == Scope::machine || status != ERROR_ACCESS_DENIED) return HRESULT_FROM_WIN32(status);
  }
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0,
                                         KEY_READ | KEY_WRITE | DELETE, nullptr, &classes, nullptr);
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT install(bool registering, Scope scope) {
  return guarded([&] {
    HKEY classes = nullptr;
    HRESULT result = open_classes(scope, classes);
    if (FAILED(result)) return result;
    if (registering) {
      const std::wstring path = module_path();
      result = path.empty() ? HRESULT_FROM_WIN32(GetLastError()) : register_classes(classes, path);
    } else {
      result = unregister_classes(classes);
    }
    RegCloseKey(classes);
    // Explorer reads the associations again.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return result;
  });
}

}  // namespace

extern "C" {

STDAPI DllGetClassObject(REFCLSID id, REFIID interface_id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualCLSID(id, thumbnail_class))
    return create_class_factory(create_thumbnail_provider, interface_id, object);
  if (IsEqualCLSID(id, decoder_class))
    return create_class_factory(create_decoder, interface_id, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
  return server_references == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  return install(true, Scope::writable);
}

STDAPI DllUnregisterServer() {
  return install(false, Scope::writable);
}

// regsvr32 /i:user or /i:machine (with /n: this alone, without DllRegisterServer).
STDAPI DllInstall(BOOL registering, LPCWSTR where) {
  if (where == nullptr) return install(registering, Scope::writable);
  const std::wstring scope = where;
  if (scope == L"user") return install(registering, Scope::user);
  if (scope == L"machine") return install(registering, Scope::machine);
  return E_INVALIDARG;
}

}  // extern "C"
