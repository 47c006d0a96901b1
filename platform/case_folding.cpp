/*
 * Folds a character by binary search over runs of code points, which must be sorted and must not
 * overlap.
 */
#include "platform/case_folding.hpp"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// The code points first, first + stride, ... last fold to themselves plus delta.
struct FoldRun {
  char32_t first, last;
  int stride, delta;
};

#include "platform/case_folding_runs.inc"

}  // namespace

char32_t fold_case(char32_t c) {
  const FoldRun* run =
      std::lower_bound(std::begin(case_folding_runs), std::end(case_folding_runs), c,
                       [](const FoldRun& r, char32_t code) { return r.last < code; });
  if (run == std::end(case_folding_runs) || c < run->first) return c;
  // In a run from 0x100 with stride 2, 0x102 folds, but 0x101 leaves remainder 1 and stays itself.
  if ((c - run->first) % static_cast<char32_t>(run->stride) != 0) return c;
  return static_cast<char32_t>(static_cast<int>(c) + run->delta);
}

const char* case_folding_unicode_version() {
  return case_folding_version;
}

}  // namespace platform
