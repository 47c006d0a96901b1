/*
 * Decodes a capture held wholly in memory into a palette and one index byte per pixel, without
 * console or files; a refusal is returned as a value. picture_from_bytes() judges the header, then
 * the registers, and only then allocates and decodes. Sections are fetched by offset through
 * copy_section(), which lets a capture cut off after its registers still give a picture.
 */
#include "capture/picture_from_bytes.hpp"

#include <algorithm>
#include <cstring>

#include "capture/capture_file.hpp"

namespace capture {
namespace {

// A block of `size` bytes, or an empty one: running out of memory here is the caller's reason,
// not the end of the process.
Pixels try_block(std::size_t size) {
  return Pixels(static_cast<std::uint8_t*>(platform::allocate(size)));
}

// The bytes from `offset` on, as far as the capture holds them, into `out`; zeros for the rest.
void copy_section(std::span<const std::uint8_t> bytes, std::size_t offset, std::uint8_t* out,
                  std::size_t size) {
  // The offset is compared first because the unsigned subtraction would wrap for a shorter
  // capture. With 100 bytes, offset 65 and size 768, 35 bytes are copied and 733 zeroed.
  const std::size_t held = bytes.size() > offset ? std::min(size, bytes.size() - offset) : 0;
  if (held > 0) std::memcpy(out, bytes.data() + offset, held);
  std::memset(out + held, 0, size - held);
}

// Entries past the end of a short capture come out black: 95 bytes hold entries 0 to 9 only.
ColourTable colour_table(std::span<const std::uint8_t> bytes) {
  std::uint8_t raw[768];
  copy_section(bytes, registers_end, raw, sizeof raw);
  ColourTable table;
  for (unsigned i = 0; i < table.size(); ++i)
    table[i] = {raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  return table;
}

// The eight 32 KB halves of the planes: inside the bytes of a complete capture, in `padded` (a
// copy with zeros past the end) for a short one. False when the copy cannot be had.
bool plane_halves(std::span<const std::uint8_t> bytes, Pixels& padded, PlaneHalves& halves) {
  // The halves are pointers, not copies: they lead into `bytes` or into `padded`, so both must
  // outlive every use of `halves`.
  constexpr std::size_t planes_start = registers_end + 768;
  constexpr std::size_t planes_size = 4 * 65536;
  const std::uint8_t* planes = bytes.data() + planes_start;
  if (bytes.size() < complete_size) {
    padded = try_block(planes_size);
    if (!padded) return false;
    copy_section(bytes, planes_start, padded.get(), planes_size);
    planes = padded.get();
  }
  for (unsigned half = 0; half < halves.size(); ++half) {
    // Two halves make a plane: half 3 starts 98304 bytes in, the second half of plane 1.
    halves[half] = planes + half * std::size_t{PlaneStore::half_size};
  }
  return true;
}

}  // namespace

std::array<unsigned char, 768> rgb_bytes(const ColourTable& table) {
  std::array<unsigned char, 768> bytes;
  for (unsigned i = 0; i < table.size(); ++i) {
    bytes[3 * i] = static_cast<unsigned char>(table[i].red * 4);
    bytes[3 * i + 1] = static_cast<unsigned char>(table[i].green * 4);
    bytes[3 * i + 2] = static_cast<unsigned char>(table[i].blue * 4);
  }
  return bytes;
}

// The texts have no leading space and no name; the caller joins them to whatever it calls the
// capture.
std::string_view refusal_text(Refusal refusal) {
  switch (refusal) {
    case Refusal::none:
      return "";
    case Refusal::not_a_capture:
      return "is not a Glimmet .GLT file !";
    case Refusal::newer_version:
      return "was created using a newer version of Glimmet";
    case Refusal::truncated:
      return "is truncated.";
    case Refusal::unsupported_layout:
      return "holds a video mode that is not (yet) supported !";
    case Refusal::no_width:
      return "holds no picture (its line width is 0).";
    case Refusal::out_of_memory:
      return "cannot be read: out of memory.";
  }
  return "";
}

Refusal judge_header(std::span<const std::uint8_t, 4> header) {
  // The signature comes first, so that a foreign file is not called a newer capture on account of
  // its next two bytes.
  if (header[0] != signature[0] || header[1] != signature[1]) return Refusal::not_a_capture;
  if (header[2] + 256u * header[3] > newest_version) return Refusal::newer_version;
  return Refusal::none;
}

// Fills `shape` as it goes: the layout is set even when it is refused, the geometry only for a
// supported layout.
Refusal judge_registers(const Registers& registers, Shape& shape) {
  shape.layout = classify(registers);
  if (shape.layout == Layout::unsupported) return Refusal::unsupported_layout;
  shape.geometry = geometry(registers, shape.layout);
  if (shape.geometry.width == 0) return Refusal::no_width;
  return Refusal::none;
}

MemoryPicture picture_from_bytes(std::span<const std::uint8_t> bytes) {
  MemoryPicture result;
  std::uint8_t header[header_size];
  copy_section(bytes, 0, header, sizeof header);
  // Clears a partial header too. Two bytes "QZ" padded with zeros would otherwise pass as version
  // 0; this way they are refused as no capture.
  if (bytes.size() < header_size) std::fill(std::begin(header), std::end(header), 0);
  result.refusal = judge_header(header);
  if (result.refusal != Refusal::none) return result;
  // Must come before the registers are copied: copy_n does not check that the span holds them.
  if (bytes.size() < registers_end) {
    result.refusal = Refusal::truncated;
    return result;
  }
  Registers registers;
  std::copy_n(bytes.begin() + header_size, registers.bytes.size(), registers.bytes.begin());
  result.refusal = judge_registers(registers, result.shape);
  if (result.refusal != Refusal::none) return result;

  result.rgb = rgb_bytes(colour_table(bytes));
  // Declared at this level because the picture reads through `halves` until the last row is done.
  Pixels padded;
  PlaneHalves halves;
  const Geometry size = result.shape.geometry;
  result.indices = try_block(std::size_t{size.width} * size.height);
  if (!result.indices || !plane_halves(bytes, padded, halves)) {
    // A refused result holds no pixels, even when only the padded copy of the planes failed; its
    // shape and palette stay filled.
    result.indices.reset();
    result.refusal = Refusal::out_of_memory;
    return result;
  }
  const Picture picture(result.shape.layout, size, halves);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    // Rows lie top first without padding: at width 320, row 2 starts at index 640.
    picture.row(y, result.indices.get() + std::size_t{y} * size.width);
  }
  return result;
}

}  // namespace capture
