// Builds capture files the way the capture program stores them: a picture is laid into the four
// planes as the VGA adapter lays pixels written by the CPU. Used for the samples and as the
// tests' fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

constexpr std::uint8_t chained_mode = 0x0E;    // Memory Mode of the 320x200 256-colour mode
constexpr std::uint8_t unchained_mode = 0x06;  // Chain 4 off ("mode X")
constexpr std::uint8_t text_mode = 0x02;       // odd/even, as in the text modes

struct CaptureImage {
  std::uint16_t version = 0x0100;
  std::array<std::uint8_t, 61> registers{};
  std::array<std::uint8_t, 768> colours{};  // red, green, blue: 0..63
  std::vector<std::uint8_t> planes = std::vector<std::uint8_t>(4 * 65536);

  CaptureImage(std::uint8_t memory_mode, std::uint8_t line_offset);
  std::uint16_t width() const { return 8 * registers[20]; }
  // Rows the converters show for this layout: all that the addressed memory holds.
  std::uint16_t height() const;
  bool chained() const { return (registers[30] & 0x0C) == 0x0C; }

  std::uint8_t& plane(unsigned p, std::uint16_t offset) { return planes[p * 65536u + offset]; }
  // Pixel (x, y) as the CPU writes it: in chain-4 mode through the linear address y * W + x,
  // otherwise into plane x mod 4 at y * W/4 + x/4.
  void set_pixel(unsigned x, unsigned y, std::uint8_t value);
  std::uint8_t pixel(unsigned x, unsigned y) const;
  // Every pixel of the picture from `paint`.
  void paint(const std::function<std::uint8_t(unsigned x, unsigned y)>& paint);
  void set_colour(unsigned index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  std::vector<std::uint8_t> file_bytes() const;
};

void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace fixture
