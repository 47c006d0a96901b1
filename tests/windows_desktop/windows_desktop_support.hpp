// What the tests of glt_thumbnail.dll share: the DLL loaded by path, captures as streams, the
// fixture table with the picture glt2bmp.exe makes of each, read back through GDI, and the
// thumbnail that picture must give.
#pragma once

#include <objidl.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace windows_desktop {

using Bytes = std::vector<std::uint8_t>;

// 3 bytes a pixel (red, green, blue), rows top first, no padding.
struct Picture {
  unsigned width = 0, height = 0;
  Bytes rgb;
};

struct Case {
  std::string label;
  Bytes capture;
  bool shown;       // glt2bmp.exe makes a picture of it
  Picture picture;  // that picture, as GDI reads the BMP
  Bytes colours;    // the capture's 768 colour bytes as 8-bit values (6-bit x 4), when shown
};

// The fixtures of every layout (a 2040-wide chained line and an 8-wide unchained capture of
// 32768 rows among them), the samples, captures cut short and every bad file of the programs'
// table, each with glt2bmp.exe's verdict and picture.
const std::vector<Case>& cases();

// The box-scaled reduction of the picture for a thumbnail no side of which exceeds `limit`.
Picture reduced(const Picture& picture, unsigned limit);

// The pixels of a 32-bit DIB section, its rows read as top first; empty if it is not one.
Picture dib_pixels(HBITMAP bitmap);

// A stream over a copy of the bytes.
IStream* memory_stream(const Bytes& bytes);

// glt_thumbnail.dll, loaded by its path, and a class object from it.
HMODULE thumbnail_dll();
HRESULT create_from_dll(REFCLSID id, REFIID interface_id, void** object);

std::string dll_path();  // as Windows names it
int regsvr32(const std::vector<std::string>& arguments);

void enter_apartment();

}  // namespace windows_desktop
