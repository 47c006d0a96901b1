#include "tests/support/decoders.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#ifdef GLT_DECODERS
#include <gif_lib.h>
#endif

namespace testing_support {

bool independent_decoders() {
#ifdef GLT_DECODERS
  return true;
#else
  static bool said = false;
  if (!said) {
    std::cout << "[   NOTE   ] no giflib or netpbm in this build: pixels are checked through the\n"
                 "             expected bytes here, and decoded independently in the native run\n";
    said = true;
  }
  return false;
#endif
}

#ifdef GLT_DECODERS
namespace {

struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

int read_memory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->at;
  const std::size_t part = std::min<std::size_t>(left, static_cast<std::size_t>(count));
  std::memcpy(out, reader->bytes->data() + reader->at, part);
  reader->at += part;
  return static_cast<int>(part);
}

DecodedPicture slurp(const std::vector<std::uint8_t>& file, bool colours) {
  DecodedPicture picture;
  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  if (gif == nullptr) {
    picture.error = GifErrorString(error);
    return picture;
  }
  const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(
      gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1 || gif->SColorMap == nullptr) {
    picture.error = std::string("DGifSlurp: ") + GifErrorString(gif->Error);
    return picture;
  }
  const SavedImage& image = gif->SavedImages[0];
  picture.width = static_cast<unsigned>(image.ImageDesc.Width);
  picture.height = static_cast<unsigned>(image.ImageDesc.Height);
  const std::size_t count = std::size_t{picture.width} * picture.height;
  for (std::size_t i = 0; i < count; ++i) {
    const GifByteType index = image.RasterBits[i];
    if (!colours) {
      picture.rgb.push_back(index);
      continue;
    }
    const GifColorType& c = gif->SColorMap->Colors[index];
    picture.rgb.insert(picture.rgb.end(), {c.Red, c.Green, c.Blue});
  }
  picture.ok = true;
  return picture;
}

}  // namespace

DecodedPicture decode_gif(const std::vector<std::uint8_t>& file) {
  return slurp(file, true);
}
DecodedPicture decode_gif_indices(const std::vector<std::uint8_t>& file) {
  return slurp(file, false);
}

DecodedPicture decode_bmp(const std::string& path) {
  DecodedPicture picture;
  const std::string command = "bmptopnm '" + path + "' 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return picture;
  unsigned maxval = 0;
  char magic[3] = {};
  if (std::fscanf(pipe.get(), "%2s %u %u %u", magic, &picture.width, &picture.height, &maxval) !=
          4 ||
      maxval != 255) {
    picture.error = "bmptopnm gave no 8-bit picture";
    return picture;
  }
  std::fgetc(pipe.get());                        // the single white space after the header
  const bool grey = std::string(magic) == "P5";  // bmptopnm writes PGM for an all-grey table
  const std::size_t count = std::size_t{picture.width} * picture.height * (grey ? 1 : 3);
  std::vector<std::uint8_t> samples(count);
  picture.ok = std::fread(samples.data(), 1, count, pipe.get()) == count;
  for (const std::uint8_t sample : samples) {
    picture.rgb.insert(picture.rgb.end(), grey ? 3 : 1, sample);
  }
  return picture;
}

#else
DecodedPicture decode_gif(const std::vector<std::uint8_t>&) {
  return {};
}
DecodedPicture decode_gif_indices(const std::vector<std::uint8_t>&) {
  return {};
}
DecodedPicture decode_bmp(const std::string&) {
  return {};
}
#endif

std::vector<std::uint8_t> expected_rgb(const std::vector<std::uint8_t>& indices,
                                       const std::uint8_t* colours_6bit) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(indices.size() * 3);
  for (const std::uint8_t index : indices) {
    for (unsigned c = 0; c < 3; ++c)
      rgb.push_back(static_cast<std::uint8_t>(colours_6bit[3 * index + c] * 4));
  }
  return rgb;
}

}  // namespace testing_support
