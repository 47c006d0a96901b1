/*
 * Turns a picture file into plain pixel bytes through giflib, bmptopnm or libpng, so that a test
 * can compare them with expected_rgb or with the colour indices. The GIF and PNG readers take the
 * file from memory: a small cursor struct goes to the library as user data, and a callback copies
 * from it and moves it on. A shared routine serves both the coloured and the index form of these
 * two, chosen by a flag. BMP and pngcheck go through a child process and its pipe. Without
 * GLT_DECODERS the same functions exist but return empty results, so callers ask
 * independent_decoders() first.
 */
#include "tests/support/decoders.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#ifdef GLT_DECODERS
#include <gif_lib.h>
#include <png.h>
#endif

namespace testing_support {

bool independent_decoders() {
#ifdef GLT_DECODERS
  return true;
#else
  // Lasts as long as the process, so the note appears once however many tests ask.
  static bool said = false;
  if (!said) {
    std::cout << "[   NOTE   ] no giflib, netpbm or libpng in this build: pixels are checked "
                 "through the\n"
                 "             expected bytes here, and decoded independently in the native run\n";
    said = true;
  }
  return false;
#endif
}

#ifdef GLT_DECODERS
namespace {

// A read position in bytes the caller owns; the vector must outlive the GIF handle, since giflib
// reads through this until it is closed.
struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// Near the end it hands over what is left and returns that smaller count, which giflib takes as a
// failed read. Clamping first keeps `at` from passing the size, so `left` cannot wrap.
int read_memory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->at;
  const std::size_t part = std::min<std::size_t>(left, static_cast<std::size_t>(count));
  std::memcpy(out, reader->bytes->data() + reader->at, part);
  reader->at += part;
  return static_cast<int>(part);
}

// With `colours` false, `rgb` gets one index byte a pixel instead of three: a 320x200 picture
// gives 64000 bytes, not 192000.
DecodedPicture slurp(const std::vector<std::uint8_t>& file, bool colours) {
  DecodedPicture picture;
  Reader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  if (gif == nullptr) {
    picture.error = GifErrorString(error);
    return picture;
  }
  // Closes the handle on both the failing and the good return below. `reader` is declared earlier
  // and so is destroyed later, as the handle still points to it.
  const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(
      gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  // Only a file with exactly one image and a global colour table is taken, even when just the
  // indices are wanted; a local table is not looked at.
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

// Reads the header and samples that bmptopnm writes to its standard output. The result always has
// three bytes a pixel, also when the tool chose its one-sample grey form.
DecodedPicture decode_bmp(const std::string& path) {
  DecodedPicture picture;
  const std::string command = "bmptopnm '" + path + "' 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  // popen starts a shell, so a missing bmptopnm does not show here but as an unreadable header
  // below.
  if (!pipe) return picture;
  unsigned maxval = 0;
  char magic[3] = {};
  if (std::fscanf(pipe.get(), "%2s %u %u %u", magic, &picture.width, &picture.height, &maxval) !=
          4 ||
      maxval != 255) {
    picture.error = "bmptopnm gave no 8-bit picture";
    return picture;
  }
  // Exactly one byte is skipped, because the first sample may itself have the value of a space or
  // a line feed; skipping white space in general would eat it.
  std::fgetc(pipe.get());                        // the single white space after the header
  const bool grey = std::string(magic) == "P5";  // bmptopnm writes PGM for an all-grey table
  const std::size_t count = std::size_t{picture.width} * picture.height * (grey ? 1 : 3);
  std::vector<std::uint8_t> samples(count);
  // After a short read the missing samples stay 0 and `rgb` still gets its full length, so only
  // `ok` tells that the picture is incomplete.
  picture.ok = std::fread(samples.data(), 1, count, pipe.get()) == count;
  for (const std::uint8_t sample : samples) {
    // A grey sample of 84 becomes 84, 84, 84, so it compares equal to an RGB pixel.
    picture.rgb.insert(picture.rgb.end(), grey ? 3 : 1, sample);
  }
  return picture;
}

namespace {

// Serves libpng both as the source of bytes and as the place for its messages, so one pointer
// reaches all three callbacks.
struct PngSource {
  const std::vector<std::uint8_t>* bytes = nullptr;
  std::size_t at = 0;
  std::string message;
  bool warned = false;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return, so the copy runs only when all of `count` is there. Subtracting
  // rather than adding keeps a huge `count` from overflowing the test.
  if (source->bytes->size() - source->at < count) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes->data() + source->at, count);
  source->at += count;
}

// libpng requires that an error handler not return. The message is copied into the caller's object
// before the jump, so it outlives the libpng structures.
[[noreturn]] void png_on_error(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// Returns to libpng, so decoding goes on; the flag makes read_png refuse the picture at the end. A
// later error replaces the text.
void png_on_warning(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  source->message = std::string("warning: ") + message;
  source->warned = true;
}

// libpng leaves through longjmp on an error, so every object with a destructor belongs to the
// caller.
bool read_png(PngSource& source, DecodedPicture& picture, std::vector<std::uint8_t>& row,
              bool colours) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, png_on_error, png_on_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Any png_error below comes back here with setjmp giving nonzero. `png` and `info` are set
  // before setjmp and left alone until they are destroyed, so both are still valid for the
  // clean-up. The null test comes first because png_jmpbuf needs a real structure.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, png_read_memory);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0, entries = 0;
  png_colorp palette = nullptr;
  png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
  if (type != PNG_COLOR_TYPE_PALETTE || interlace != PNG_INTERLACE_NONE ||
      png_get_PLTE(png, info, &palette, &entries) == 0) {
    png_error(png, "not a palette picture without interlace");
  }
  png_set_packing(png);  // pixels of 1, 2 or 4 bits read as a byte each
  // Must follow the choice of transformations and precede the first row, as it makes them take
  // effect. With packing on, a row is `width` bytes at any of the depths, which is what `row` is
  // sized for.
  png_read_update_info(png, info);
  picture.width = width;
  picture.height = height;
  row.resize(width);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (const std::uint8_t index : row) {
      // Checked before the lookup: with 16 entries, index 15 passes and 16 stops the read. It
      // applies to the index form too.
      if (index >= entries) png_error(png, "an index beyond the palette");
      if (!colours) {
        picture.rgb.push_back(index);
        continue;
      }
      const png_color& c = palette[index];
      picture.rgb.insert(picture.rgb.end(), {c.red, c.green, c.blue});
    }
  }
  // Reads the chunks after the pixels up to the end of the file, so damage there is also noticed.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return !source.warned;
}

// A failed read may leave the size and some rows in `picture`; `ok` has to be looked at before the
// pixels.
DecodedPicture decode_png_as(const std::vector<std::uint8_t>& file, bool colours) {
  DecodedPicture picture;
  PngSource source;
  source.bytes = &file;
  std::vector<std::uint8_t> row;
  picture.ok = read_png(source, picture, row, colours);
  if (!picture.ok) picture.error = source.message;
  return picture;
}

}  // namespace

DecodedPicture decode_png(const std::vector<std::uint8_t>& file) {
  return decode_png_as(file, true);
}
DecodedPicture decode_png_indices(const std::vector<std::uint8_t>& file) {
  return decode_png_as(file, false);
}

// Error output is merged into the report, and a failure without any text is given one, so an empty
// report from this version implies status 0.
std::string pngcheck_report(const std::string& path) {
  const std::string command = "pngcheck -q '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "pngcheck did not start";
  std::string report;
  char part[256];
  while (std::fgets(part, sizeof part, pipe) != nullptr) report += part;
  // This is the wait status, not the bare exit code: on Linux an exit code of 1 shows as 256.
  const int status = ::pclose(pipe);
  if (status != 0 && report.empty())
    report = "pngcheck failed with status " + std::to_string(status);
  return report;
}

#else
// A default picture has `ok` false, so a caller that did not ask independent_decoders() sees a
// failed decode.
DecodedPicture decode_gif(const std::vector<std::uint8_t>&) {
  return {};
}
DecodedPicture decode_gif_indices(const std::vector<std::uint8_t>&) {
  return {};
}
DecodedPicture decode_bmp(const std::string&) {
  return {};
}
DecodedPicture decode_png(const std::vector<std::uint8_t>&) {
  return {};
}
DecodedPicture decode_png_indices(const std::vector<std::uint8_t>&) {
  return {};
}
// Empty reads the same as a file without faults; only independent_decoders() tells the two apart.
std::string pngcheck_report(const std::string&) {
  return {};
}
#endif

// Index 5 takes table bytes 15, 16 and 17, and a component of 63 becomes 252, not 255. The table
// must reach three bytes past the start of the highest index's entry.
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
