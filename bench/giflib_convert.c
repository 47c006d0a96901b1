/* giflib_convert NAME: the job of glt2gif on one capture, done in C with giflib, for the
 * whole-process comparison in bench/run. Reads NAME.GLT whole, rebuilds the pixels from the planes
 * (chain-4 or unchained, as the Memory Mode register says), and writes NAME.GIF through
 * EGifPutLine, one row at a time. No wildcard, no messages, no checks beyond what it needs. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { header = 4, registers = 61, colours = 768, plane = 65536 };
enum { capture_size = header + registers + colours + 4 * plane };

static unsigned char file[capture_size];

static unsigned char pixel(int chained, unsigned width, unsigned x, unsigned y) {
  const unsigned char* planes = file + header + registers + colours;
  if (chained) {
    const unsigned address = (y * width + x) & 0xFFFF;
    return planes[(x % 4) * plane + ((address & 0xFFFC) | (address >> 14))];
  }
  return planes[(x % 4) * plane + ((width / 4 * y + x / 4) & 0xFFFF)];
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: giflib_convert NAME (reads NAME.GLT, writes NAME.GIF)\n");
    return 2;
  }
  char name[4096];
  snprintf(name, sizeof name, "%s.GLT", argv[1]);
  FILE* in = fopen(name, "rb");
  if (in == NULL || fread(file, 1, capture_size, in) != capture_size) {
    fprintf(stderr, "cannot read %s\n", name);
    return 1;
  }
  fclose(in);

  const unsigned char* regs = file + header;
  const int chained = (regs[30] & 0x0C) == 0x0C;
  const unsigned width = 8u * regs[20];
  if (width == 0) return 1;
  const unsigned height = (chained ? 65536u : 262144u) / width;

  GifColorType table[256];
  for (int i = 0; i < 256; ++i) {
    table[i].Red = (GifByteType)(file[header + registers + 3 * i] * 4);
    table[i].Green = (GifByteType)(file[header + registers + 3 * i + 1] * 4);
    table[i].Blue = (GifByteType)(file[header + registers + 3 * i + 2] * 4);
  }
  ColorMapObject* map = GifMakeMapObject(256, table);

  snprintf(name, sizeof name, "%s.GIF", argv[1]);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(name, false, &error);
  if (gif == NULL || map == NULL) return 1;
  EGifSetGifVersion(gif, false);
  if (EGifPutScreenDesc(gif, (int)width, (int)height, 8, 0, map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, (int)width, (int)height, false, NULL) == GIF_ERROR)
    return 1;
  GifPixelType* row = malloc(width);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) row[x] = pixel(chained, width, x, y);
    if (EGifPutLine(gif, row, (int)width) == GIF_ERROR) return 1;
  }
  free(row);
  GifFreeMapObject(map);
  return EGifCloseFile(gif, &error) == GIF_OK ? 0 : 1;
}
