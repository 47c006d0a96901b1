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
  const char* purpose;      // the banner's second line
  const char* will_create;  // the syntax text's last line
  bool compresses;          // shows "Compressing : " and ends the line in "Done." or "Failed."
  int blocks_per_capture;   // blocks one capture takes from the allocation seam
};

inline const ProgramUnderTest gif_program{
    "GLT2GIF",
    GLT2GIF,
    GLT2GIF_SEAM,
    "GIF",
    "Turns VGA screen captures into GIF87a pictures.",
    " Will create one ore more .GIF files for each of the .GLT files.",
    true,
    10};
inline const ProgramUnderTest bmp_program{
    "GLT2BMP",
    GLT2BMP,
    GLT2BMP_SEAM,
    "BMP",
    "Turns VGA screen captures into 8-bit BMP pictures.",
    " Will create one ore more .BMP files for each of the GLT files.",
    false,
    10};
inline const ProgramUnderTest png_program{"GLT2PNG",
                                          GLT2PNG,
                                          GLT2PNG_SEAM,
                                          "PNG",
                                          "Turns VGA screen captures into palette PNG pictures.",
                                          " Will create one .PNG file for each of the .GLT files.",
                                          true,
                                          17};

// Every converter: the tests that all of them must pass run over this list.
inline const ProgramUnderTest* const all_programs[] = {&gif_program, &bmp_program, &png_program};

// Each line followed by CR LF.
inline std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += text + "\r\n";
  return out;
}

inline std::string banner(const ProgramUnderTest& program) {
  return lines({std::string(program.label) + " v1.0", program.purpose, ""});
}

// The progress text of glt2gif and glt2png after each of `height` rows and the closing "Done.":
// percentages rounded half up, worked out here in whole numbers.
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
