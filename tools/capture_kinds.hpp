// Fourteen kinds of capture that differ in what suits their compression: chain-4 screens of
// 64 KB, unchained 256-colour pages, text screens, the widest and narrowest lines, flat and
// blocky pictures, dithers and ramps. The benchmark runs over them and the tests' fixture table
// holds them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/capture_builder.hpp"

namespace fixture {

struct CaptureKind {
  const char* name;  // the capture's file name without .GLT, upper case
  const char* what;
  CaptureImage (*make)();
};

const std::vector<CaptureKind>& capture_kinds();

// The same pseudo-random number for the same pixel on every run and every system.
std::uint32_t scatter(unsigned x, unsigned y);

}  // namespace fixture
