/*
 * Builds two lists of captures for the viewer tests, each once on its first call and then handed
 * out by reference. Those to show come from fixtures, samples and altered copies of one sample;
 * each is run through glt2png and decoded, and that picture is what a viewer is held to. Those to
 * refuse carry words of the expected message instead. A viewer's own pixels are packed into plain
 * RGB rows to compare with the decoded ones.
 */
#include "tests/desktop/desktop_cases.hpp"

#include <cstring>
#include <set>

#include "tests/support/captures.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_testing {
namespace {

using testing_support::TempFolder;

testing_support::DecodedPicture as_glt2png_shows(const Bytes& capture) {
  TempFolder folder;
  folder.write("A.GLT", capture);
  testing_support::run_program(GLT2PNG, {"A.GLT"}, folder.path());
  const std::set<std::string> names = folder.names();
  // With no picture written the result is a default DecodedPicture, leaving it to the tests to
  // check expected.ok.
  if (names.count("A.PNG") == 0) return {};
  return testing_support::decode_png(folder.read("A.PNG"));
}

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Uses memcpy, not a string copy, because a version can hold zero bytes; the capture must already
// have at least 4 bytes.
Bytes with_header(Bytes bytes, const char* header) {
  std::memcpy(bytes.data(), header, 4);
  return bytes;
}

}  // namespace

const std::vector<Shown>& shown_captures() {
  static const std::vector<Shown> shown = [] {
    std::vector<Shown> all;
    for (const auto& c : testing_support::capture_cases()) {
      all.push_back({c.label, testing_support::build(c).file_bytes(), {}});
    }
    for (const char* name : {"SUNSET", "PAGES", "TEXT"}) {
      all.push_back({std::string("sample ") + name,
                     TempFolder::read_file(std::string(SAMPLES) + "/" + name + ".GLT"),
                     {}});
    }
    // SUNSET is the first of the three samples just added, hence size - 3, which holds only until
    // more are pushed. It is copied because push_back can move the elements.
    const Bytes sunset = all[all.size() - 3].capture;
    for (const std::size_t size : {65ul, 500ul, 833ul, 40000ul, 100000ul, 262976ul}) {
      all.push_back({"SUNSET cut at " + std::to_string(size), cut(sunset, size), {}});
    }
    Bytes longer = sunset;
    longer.resize(300000, 0x5A);
    all.push_back({"SUNSET with bytes past its end", longer, {}});
    all.push_back({"version 0", with_header(sunset, "QZ\0\0"), {}});
    // Comes last so that the altered captures get their pictures too.
    for (Shown& s : all) s.expected = as_glt2png_shows(s.capture);
    return all;
  }();
  return shown;
}

const std::vector<Refused>& refused_files() {
  static const std::vector<Refused> refused = [] {
    const Bytes capture = testing_support::build(testing_support::capture_cases()[0]).file_bytes();
    // Text after QZ reads as a version: a space and 'n' make 0x6E20, low byte first, far above
    // 0x0100.
    return std::vector<Refused>{
        {"empty", {}, "not a Glimmet .GLT file", false},
        {"QZ alone", {'Q', 'Z'}, "not a Glimmet .GLT file", false},
        {"header alone", cut(capture, 4), "truncated", false},
        {"inside the register block", cut(capture, 64), "truncated", false},
        {"newer version", with_header(capture, "QZ\1\1"), "newer version of Glimmet", true},
        {"text", {'Q', 'Z', ' ', 'n', 'o', 't', 'e', 's', '\n'}, "newer version of Glimmet", true},
        {"PNG signature",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
         "not a Glimmet .GLT file",
         false},
        {"chain 4 alone", fixture::CaptureImage(0x08, 40).file_bytes(), "not (yet) supported",
         true},
        {"line width 0", fixture::CaptureImage(0x0E, 0).file_bytes(), "line width is 0", false},
    };
  }();
  return refused;
}

// The stride is in bytes and may exceed width * channels; that padding is skipped, as is a fourth
// channel. Each pixel must have at least 3 channels.
Bytes rgb_rows(const unsigned char* pixels, unsigned width, unsigned height, std::size_t stride,
               unsigned channels) {
  Bytes rgb;
  rgb.reserve(std::size_t{width} * height * 3);
  for (unsigned y = 0; y < height; ++y) {
    const unsigned char* row = pixels + y * stride;
    for (unsigned x = 0; x < width; ++x)
      rgb.insert(rgb.end(), row + x * channels, row + x * channels + 3);
  }
  return rgb;
}

}  // namespace desktop_testing
