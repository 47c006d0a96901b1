// Unicode's simple case folding: one character stands for every case form of a letter, so that
// letters compare alike in either case the same way on every machine, whatever its locale.
#pragma once

namespace platform {

// `c` folded by the mappings of CaseFolding.txt with status C or S (A and Σ and ς to a and σ,
// the Kelvin sign K to k); a character without a mapping is its own folding.
char32_t fold_case(char32_t c);

// The Unicode version of the table.
const char* case_folding_unicode_version();

}  // namespace platform
