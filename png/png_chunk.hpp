// One PNG chunk as the file holds it: the data's length, the type, the data, and the CRC-32 of
// type and data (the file's layout is drawn in png_writer.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_sink.hpp"

namespace png {

// A number as PNG files hold it: 4 bytes, most significant first.
void put32(unsigned char* at, std::uint32_t value);

// `type` is four ASCII letters, such as "IHDR".
void write_chunk(platform::ByteSink& out, const char (&type)[5], const unsigned char* data,
                 std::size_t size);

}  // namespace png
