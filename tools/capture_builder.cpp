/*
 * Lays pixels into four 64 KB planes and joins header, registers, colours and planes into the
 * bytes of a capture file. Writing and reading a pixel share one address calculation, so they
 * agree in either layout. Width and layout come from two register bytes, so changing those after
 * painting moves every coordinate's meaning.
 */
#include "tools/capture_builder.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fixture {
namespace {

struct Cell {
  unsigned plane;
  unsigned offset;
};

// Where the adapter puts the byte the CPU writes for pixel (x, y).
Cell cell(const CaptureImage& image, unsigned x, unsigned y) {
  const unsigned w = image.width();
  if (image.chained()) {
    // Chain 4: CPU address bits 0-1 select the plane; the plane sees the address with bits 0-1
    // replaced by address bits 14-15.
    const unsigned cpu = (y * w + x) & 0xFFFF;
    // Clearing bits 0-1 makes room for the top two, so no two addresses share a byte: at width
    // 320, pixel (5, 60) has address 19205 and lands in plane 1 at 19204 | 1 = 19205.
    return {cpu & 3, (cpu & ~3u) | (cpu >> 14)};
  }
  return {x & 3, (y * (w >> 2) + (x >> 2)) & 0xFFFF};
}

}  // namespace

CaptureImage::CaptureImage(std::uint8_t memory_mode, std::uint8_t line_offset) {
  registers[20] = line_offset;
  registers[30] = memory_mode;
}

std::uint16_t CaptureImage::height() const {
  if (width() == 0) return 0;
  // The division drops a partial last row: width 320 gives 204 rows chained, 819 unchained.
  return static_cast<std::uint16_t>((chained() ? 65536u : 262144u) / width());
}

void CaptureImage::set_pixel(unsigned x, unsigned y, std::uint8_t value) {
  const Cell at = cell(*this, x, y);
  plane(at.plane, static_cast<std::uint16_t>(at.offset)) = value;
}

std::uint8_t CaptureImage::pixel(unsigned x, unsigned y) const {
  const Cell at = cell(*this, x, y);
  return planes[at.plane * 65536u + at.offset];
}

void CaptureImage::paint(const std::function<std::uint8_t(unsigned, unsigned)>& paint) {
  for (unsigned y = 0; y < height(); ++y) {
    for (unsigned x = 0; x < width(); ++x) set_pixel(x, y, paint(x, y));
  }
}

void CaptureImage::set_colour(unsigned index, std::uint8_t red, std::uint8_t green,
                              std::uint8_t blue) {
  // Needs index below 256, at three bytes a colour.
  colours[3 * index] = red;
  colours[3 * index + 1] = green;
  colours[3 * index + 2] = blue;
}

std::vector<std::uint8_t> CaptureImage::file_bytes() const {
  std::vector<std::uint8_t> bytes(4 + registers.size() + colours.size() + planes.size());
  bytes[0] = 'Q';
  bytes[1] = 'Z';
  // Low byte first: 0x0100 is stored as 00 01.
  bytes[2] = static_cast<std::uint8_t>(version);
  bytes[3] = static_cast<std::uint8_t>(version >> 8);
  auto at = std::copy(registers.begin(), registers.end(), bytes.begin() + 4);
  at = std::copy(colours.begin(), colours.end(), at);
  std::copy(planes.begin(), planes.end(), at);
  return bytes;
}

void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Flushing here turns a late write error into an exception; the destructor would swallow it.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

}  // namespace fixture
