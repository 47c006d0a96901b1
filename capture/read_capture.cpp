/*
 * Judges a capture's bytes and draws its picture out of them. examine_capture() runs the checks
 * and decodes registers and colours, read_capture() adds the planes, and picture_indices() unpacks
 * those into one byte per pixel. The last needs a capture from read_capture() with the verdict
 * picture, because examine_capture() leaves the planes null.
 */
#include "capture/read_capture.hpp"

#include <algorithm>
#include <cstring>

namespace capture {
namespace {

// A block of `size` bytes, or an empty one: running out of memory here is the caller's verdict,
// not the end of the process.
Pixels try_block(std::size_t size) {
  return Pixels(static_cast<std::uint8_t*>(platform::allocate(size)));
}

// The bytes from `offset` on, as far as `bytes` holds them, into `out`; zeros for the rest.
void copy_section(std::span<const std::uint8_t> bytes, std::size_t offset, std::uint8_t* out,
                  std::size_t size) {
  // Compared before subtracting, as the unsigned difference would wrap for an offset past the end.
  // Of 1000 bytes, the planes' section at 833 gets 167 and zeros after them.
  const std::size_t held = bytes.size() > offset ? std::min(size, bytes.size() - offset) : 0;
  if (held > 0) std::memcpy(out, bytes.data() + offset, held);
  std::memset(out + held, 0, size - held);
}

Colours colour_table(std::span<const std::uint8_t> bytes) {
  std::uint8_t raw[3 * colour_count];
  copy_section(bytes, registers_end, raw, sizeof raw);
  Colours colours;
  for (unsigned i = 0; i < colours.size(); ++i)
    colours[i] = {raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  return colours;
}

}  // namespace

std::array<std::uint8_t, 3 * colour_count> rgb_bytes(const Colours& colours) {
  std::array<std::uint8_t, 3 * colour_count> bytes;
  for (unsigned i = 0; i < colours.size(); ++i) {
    // The cast keeps the low 8 bits, so a table byte of 64, outside the 6-bit range, becomes 0.
    bytes[3 * i] = static_cast<std::uint8_t>(colours[i].red * 4);
    bytes[3 * i + 1] = static_cast<std::uint8_t>(colours[i].green * 4);
    bytes[3 * i + 2] = static_cast<std::uint8_t>(colours[i].blue * 4);
  }
  return bytes;
}

Capture examine_capture(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
  Capture capture;
  if (file_size < header_size) return capture;  // not_a_capture: no header at all
  std::uint8_t header[header_size];
  copy_section(bytes, 0, header, sizeof header);
  if (header[0] != signature[0] || header[1] != signature[1]) return capture;
  // Low byte first: bytes 0 and 1 give 0x0100, still accepted; 1 and 1 give 0x0101, refused.
  capture.version = header[2] + 256u * header[3];
  // From here each refusal is set before its own check, so an early return already carries it;
  // keep the pairs together.
  capture.verdict = Verdict::newer_version;
  if (capture.version > newest_version) return capture;
  capture.verdict = Verdict::truncated;
  if (file_size < registers_end) return capture;
  copy_section(bytes, header_size, capture.registers.bytes.data(), register_block_size);
  capture.layout = classify(capture.registers);
  capture.verdict = Verdict::unsupported_layout;
  if (capture.layout == Layout::unsupported) return capture;
  capture.geometry = geometry(capture.registers, capture.layout);
  capture.verdict = Verdict::no_width;
  if (capture.geometry.width == 0) return capture;
  capture.verdict = Verdict::picture;
  capture.short_file = file_size < complete_size;
  capture.colours = colour_table(bytes);
  return capture;
}

Capture read_capture(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
  Capture capture = examine_capture(bytes, file_size);
  if (capture.verdict != Verdict::picture) return capture;
  // The buffer's size counts here, not file_size: a short file already padded to full length needs
  // no copy, and short_file still marks it.
  if (bytes.size() >= complete_size) {
    capture.planes = bytes.data() + colours_end;
    return capture;
  }
  capture.padded_planes = try_block(4 * plane_size);
  if (!capture.padded_planes) {
    capture.verdict = Verdict::out_of_memory;
    return capture;
  }
  copy_section(bytes, colours_end, capture.padded_planes.get(), 4 * plane_size);
  capture.planes = capture.padded_planes.get();
  return capture;
}

Pixels picture_indices(const Capture& capture) {
  const Geometry size = capture.geometry;
  Pixels indices = try_block(std::size_t{size.width} * size.height);
  if (!indices) return indices;
  const Picture picture = capture.picture();
  // A width is at least 8, so the height is at most 262144 / 8 = 32768 and y cannot wrap.
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, indices.get() + std::size_t{y} * size.width);
  }
  return indices;
}

}  // namespace capture
