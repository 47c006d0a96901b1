// A Glimmet capture file (.GLT), all numbers little-endian:
//
//   offset  size   field
//        0     2   signature "QZ"
//        2     2   version; above 0x0100 the file is from a newer Glimmet
//        4    61   VGA register block: byte 20 the CRT Offset register (index 13h), byte 30 the
//                  sequencer's Memory Mode register (index 04h); the other 59 are never read
//       65   768   colour table: 256 x (red, green, blue), 6 bits each (0..63)
//      833 65536   plane 0
//    66369 65536   plane 1
//   131905 65536   plane 2
//   197441 65536   plane 3            262977 bytes in all; nothing after that is read
//
// The one place for these numbers: the readers, the programs, the viewers and the tools take
// them from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace capture {

constexpr std::string_view signature = "QZ";
constexpr unsigned newest_version = 0x0100;

constexpr std::size_t header_size = 4;
constexpr std::size_t register_block_size = 61;
constexpr std::size_t registers_end = header_size + register_block_size;  // 65
constexpr std::size_t colour_count = 256;
constexpr std::size_t colours_end = registers_end + 3 * colour_count;  // 833: the planes' start
constexpr std::size_t plane_size = 65536;
constexpr std::size_t complete_size = colours_end + 4 * plane_size;  // 262977

struct Registers {
  std::array<std::uint8_t, register_block_size> bytes{};
  std::uint8_t line_offset() const { return bytes[20]; }  // CRT controller index 13h
  std::uint8_t memory_mode() const { return bytes[30]; }  // sequencer index 04h
};

}  // namespace capture
