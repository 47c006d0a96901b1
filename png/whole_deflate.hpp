// libdeflate's strongest search over a whole buffer at once, as a zlib stream: where the system
// has libdeflate, the smallest mode's last and slowest try.
#pragma once

#include <cstddef>
#include <vector>

namespace png {

// Whether this build has it.
bool whole_deflate_available();

// `data` as one zlib stream at libdeflate's level 12; empty when this build has no libdeflate.
std::vector<unsigned char> whole_deflate(const unsigned char* data, std::size_t size);

}  // namespace png
