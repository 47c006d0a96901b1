// thumbnail_once DLL CAPTURE SIZE [REPEATS]: makes a thumbnail of CAPTURE through
// glt_thumbnail.dll as the shell does (a stream on the file, Initialize, GetThumbnail) and exits
// with 0 if it got a bitmap. With REPEATS it makes that many and prints the median time of one in
// milliseconds. bench/run times it under wine against glt2bmp.exe converting the same capture.
#include <initguid.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "desktop/win32/class_ids.hpp"

namespace {

bool thumbnail(IClassFactory* factory, const wchar_t* name, UINT size) {
  IInitializeWithStream* handler = nullptr;
  IThumbnailProvider* provider = nullptr;
  IStream* stream = nullptr;
  HBITMAP bitmap = nullptr;
  WTS_ALPHATYPE alpha;
  const bool made =
      SUCCEEDED(factory->CreateInstance(nullptr, IID_IInitializeWithStream,
                                        reinterpret_cast<void**>(&handler))) &&
      SUCCEEDED(SHCreateStreamOnFileEx(name, STGM_READ, 0, FALSE, nullptr, &stream)) &&
      SUCCEEDED(handler->Initialize(stream, STGM_READ)) &&
      SUCCEEDED(
          handler->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider))) &&
      SUCCEEDED(provider->GetThumbnail(size, &bitmap, &alpha));
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (provider != nullptr) provider->Release();
  if (stream != nullptr) stream->Release();
  if (handler != nullptr) handler->Release();
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  HMODULE dll = LoadLibraryA(argv[1]);
  if (dll == nullptr) return 3;
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
  IClassFactory* factory = nullptr;
  if (get == nullptr || FAILED(get(glt_windows::thumbnail_class, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory))))
    return 3;
  wchar_t name[MAX_PATH];
  MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, name, MAX_PATH);
  const UINT size = UINT(std::atoi(argv[3]));
  const int repeats = argc == 5 ? std::atoi(argv[4]) : 1;
  std::vector<double> times;
  bool made = true;
  for (int i = 0; i < repeats && made; ++i) {
    const auto start = std::chrono::steady_clock::now();
    made = thumbnail(factory, name, size);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  factory->Release();
  if (made && argc == 5) {
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
  }
  return made ? 0 : 1;
}
