// Faults around the conversions: an output name taken by a folder, a disk that fills up, and
// memory running out at each allocation in turn. No fault may cost a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/captures.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

const Bytes earlier = {'o', 'l', 'd'};

Bytes capture() {
  return build(capture_cases()[0]).file_bytes();
}

std::string opening(const TempFolder& folder, const std::string& base,
                    const ProgramUnderTest& program) {
  return lines({"Converting " + folder / (base + ".GLT"),
                "to " + folder / (base + "." + program.extension)});
}

TEST(Faults, OutputNameTakenByAFolder) {
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    folder.write("A.GLT", capture());
    const std::string picture = std::string("A.") + program->extension;
    std::filesystem::create_directory(folder / picture);
    const RunResult run = run_program(program->path, {"A"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) +
                           lines({"Could not write " + folder / picture}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / picture));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
  }
}

// The size of the program's picture of capture() when nothing stops it.
long whole_picture_size(const ProgramUnderTest& program) {
  TempFolder folder;
  folder.write("A.GLT", capture());
  run_program(program.path, {"A"}, folder.path());
  return static_cast<long>(folder.read(std::string("A.") + program.extension).size());
}

TEST(Faults, DiskFullPartWayKeepsTheEarlierPicture) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit to set for one process; the Linux run fills it";
#endif
  for (const ProgramUnderTest* program : all_programs) {
    // Nothing, a little, and all but the last byte of the picture can be written.
    for (const long limit : {0L, 1000L, whole_picture_size(*program) - 1}) {
      SCOPED_TRACE(std::string(program->label) + " limit " + std::to_string(limit));
      TempFolder folder;
      folder.write("A.GLT", capture());
      const std::string picture = std::string("A.") + program->extension;
      folder.write(picture, earlier);
      RunOptions options;
      options.file_size_limit = limit;
      const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
      EXPECT_EQ(run.status, 0);
      const std::string failure = lines({"Could not write " + folder / picture});
      const std::string tail =
          program->compresses ? gif_progress(204, "Failed.") + failure : failure;
      EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) + tail);
      EXPECT_EQ(folder.read(picture), earlier);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}))
          << "no temporary file left";
    }
  }
}

// One capture takes ten blocks: the input's buffer, eight plane halves and the output's buffer
// (the output's before the planes in glt2bmp). glt2png then takes seven more: its scanlines, its
// IDAT chunk and zlib's five (deflate's state, window, hash chains, hash heads and pending
// output). The block after those is the second capture's input buffer.
TEST(Faults, OutOfMemoryStopsWith203AndLosesNothing) {
  for (const ProgramUnderTest* program : all_programs) {
    const int next_capture = program->blocks_per_capture + 1;
    for (int failing = 1; failing <= next_capture; ++failing) {
      SCOPED_TRACE(std::string(program->label) + " block " + std::to_string(failing));
      TempFolder folder;
      folder.write("A.GLT", capture());
      folder.write("B.GLT", capture());
      const std::string picture = std::string("A.") + program->extension;
      folder.write(picture, earlier);
      RunOptions options;
      options.environment = {{"GLT_FAIL_ALLOCATION", std::to_string(failing)}};
      const RunResult run = run_program(program->seam_path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.status, 203);
      const std::string report = "Out of memory: the conversion stops here.\r\n";
      ASSERT_GE(run.out.size(), report.size());
      EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report);
      EXPECT_EQ(run.out.find("B.GLT"), std::string::npos) << "the batch stops";
      std::set<std::string> files{"A.GLT", "B.GLT", picture};
      EXPECT_EQ(folder.names(), files) << "no temporary file left";
      if (failing < next_capture) {
        EXPECT_EQ(folder.read(picture), earlier);
      } else {
        EXPECT_NE(folder.read(picture), earlier);
      }
    }
  }
}

}  // namespace
