// What the program tests share: where the programs are, and their console texts.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramUnderTest {
  const char* label;  // "GLT2GIF"
  std::string path, seam_path;
  const char* extension;
};

inline const ProgramUnderTest gif_program{"GLT2GIF", GLT2GIF, GLT2GIF_SEAM, "GIF"};
inline const ProgramUnderTest bmp_program{"GLT2BMP", GLT2BMP, GLT2BMP_SEAM, "BMP"};

// Each line followed by CR LF.
inline std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += text + "\r\n";
  return out;
}

inline std::string banner(const ProgramUnderTest& program) {
  const std::string purpose = program.label == std::string("GLT2GIF")
                                  ? "Turns VGA screen captures into GIF87a pictures."
                                  : "Turns VGA screen captures into 8-bit BMP pictures.";
  return lines({std::string(program.label) + " v1.0", purpose, ""});
}

// The progress text after each of `height` rows and the closing "Done.": row y shows
// y / height x 100 rounded half away from zero, worked out in double as the program must (at
// 57.5 % on some heights the quotient is 57.4999..., written as 57).
inline std::string gif_progress(unsigned height, const char* closing = "Done.") {
  std::string out;
  for (unsigned y = 0; y < height; ++y) {
    char text[32];
    const long percent = std::lround(static_cast<double>(y) / height * 100.0);
    std::snprintf(text, sizeof text, "%3ld%%\rCompressing : ", percent);
    out += text;
  }
  return out + closing + "\r\n";
}

}  // namespace testing_support
