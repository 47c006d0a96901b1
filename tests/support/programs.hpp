// What the program tests share: where the programs are, and their console texts.
#pragma once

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

// The progress text after each of `height` rows and the closing "Done.": percentages rounded
// half up, worked out here in whole numbers.
inline std::string gif_progress(unsigned height, const char* closing = "Done.") {
  std::string out;
  for (unsigned long y = 0; y < height; ++y) {
    char text[32];
    std::snprintf(text, sizeof text, "%3lu%%\rCompressing : ", (200 * y + height) / (2ul * height));
    out += text;
  }
  return out + closing + "\r\n";
}

}  // namespace testing_support
