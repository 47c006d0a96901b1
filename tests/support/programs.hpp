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
  const char* purpose;      // the banner's second line
  const char* will_create;  // the syntax text's last line
  bool compresses;          // shows "Compressing : " and ends the line in "Done." or "Failed."
};

inline const ProgramUnderTest gif_program{
    "GLT2GIF",
    GLT2GIF,
    GLT2GIF_SEAM,
    "GIF",
    "Turns VGA screen captures into GIF87a pictures.",
    " Will create one ore more .GIF files for each of the .GLT files.",
    true};
inline const ProgramUnderTest bmp_program{
    "GLT2BMP",
    GLT2BMP,
    GLT2BMP_SEAM,
    "BMP",
    "Turns VGA screen captures into 8-bit BMP pictures.",
    " Will create one ore more .BMP files for each of the GLT files.",
    false};
inline const ProgramUnderTest png_program{"GLT2PNG",
                                          GLT2PNG,
                                          GLT2PNG_SEAM,
                                          "PNG",
                                          "Turns VGA screen captures into palette PNG pictures.",
                                          " Will create one .PNG file for each of the .GLT files.",
                                          true};

// Every converter: the tests that all of them must pass run over this list.
inline const ProgramUnderTest* const all_programs[] = {&gif_program, &bmp_program, &png_program};

// The programs' line end: LF on POSIX systems, CR LF on Windows.
#ifdef _WIN32
inline const std::string line_end = "\r\n";
#else
inline const std::string line_end = "\n";
#endif

// Each line followed by the line end.
inline std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += text + line_end;
  return out;
}

// Text as a terminal receives it from the programs: the terminal's own output processing turns
// each LF into CR LF.
inline std::string on_terminal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The progress line where standard output is no terminal, or the run is quiet: the label and
// the closing word alone.
inline std::string final_progress(const char* closing = "Done.") {
  return std::string("Compressing : ") + closing + line_end;
}

inline std::string banner(const ProgramUnderTest& program) {
  return lines({std::string(program.label) + " v1.0", program.purpose, ""});
}

// The progress text of glt2gif and glt2png on a terminal, after each of `height` rows and the
// closing "Done.", its line ended as the terminal shows it: row
// y shows y / height x 100 rounded half away from zero, worked out in double as the program must
// (at 57.5 % on some heights the quotient is 57.4999..., written as 57).
inline std::string compression_progress(unsigned height, const char* closing = "Done.") {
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
