// Faults around the conversions: an output name taken by a folder, a disk that fills up, memory
// running out at each allocation in turn, reads that fail or meet a capture shrunk since it was
// opened, and earlier pictures with their permission bits. No fault may cost a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/captures.hpp"
#include "tests/support/folder_entries.hpp"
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

// Reads of the capture A.GLT that fail, injected by strace into the Nth read(2) of that file: an
// I/O error, or an end of file where the file, as it was opened, goes on (what a capture cut
// short while it is read gives; the capture test shortens a file for real). The stream reads
// 64000 bytes at a time: read 1 holds the header, reads 2 to 5 the planes. B.GLT follows at once.
TEST(Faults, FailedOrShortenedReadWritesNoPicture) {
#ifdef _WIN32
  GTEST_SKIP() << "strace injects faults into Linux system calls; the Windows build's reads are "
                  "not reached by it";
#else
  const std::string strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace)) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* label;
    const char* fault;
    bool opened;  // the "Converting" and "to" lines come before the fault is noticed
  } cases[] = {
      {"I/O error in the first read", "error=EIO:when=1", false},
      {"I/O error in the second read", "error=EIO:when=2", true},
      {"I/O error in the last read", "error=EIO:when=5", true},
      {"end of file in the first read", "retval=0:when=1", false},
      {"end of file in the third read", "retval=0:when=3", true},
  };
  for (const ProgramUnderTest* program : all_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder folder;
      folder.write("A.GLT", capture());
      folder.write("B.GLT", capture());
      const std::string picture = std::string("A.") + program->extension;
      folder.write(picture, earlier);
      RunOptions options;  // LeakSanitizer cannot run traced
      options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
      const RunResult run =
          run_program(strace,
                      {"-o", "/dev/null", "-P", folder / "A.GLT", "-e", "trace=read", "-e",
                       std::string("inject=read:") + c.fault, program->path, "*"},
                      folder.path(), options);
      EXPECT_EQ(run.status, 0);
      const std::string b_converted =
          opening(folder, "B", *program) + (program->compresses ? gif_progress(204) : "");
      EXPECT_EQ(run.out, banner(*program) + (c.opened ? opening(folder, "A", *program) : "") +
                             lines({"Could not read " + folder / "A.GLT"}) + b_converted);
      EXPECT_EQ(folder.read(picture), earlier);
      const std::string b_picture = std::string("B.") + program->extension;
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", "B.GLT", picture, b_picture}))
          << "no temporary file left";
    }
  }
#endif
}

// The new picture takes the permission bits of the one it replaces, as far as read, write and
// execute go; an earlier picture the user may not write stays, as a truncating open would leave
// it. A link at the picture's name is replaced by the picture itself, with the default mode.
TEST(Faults, EarlierPicturesPermissionsAreKept) {
#ifdef _WIN32
  // Windows files have no permission bits; a read-only one is kept.
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    folder.write("A.GLT", capture());
    const std::string picture = std::string("A.") + program->extension;
    folder.write(picture, earlier);
    std::filesystem::permissions(folder / picture,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const RunResult run = run_program(program->path, {"A"}, folder.path());
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) +
                           lines({"Could not write " + folder / picture}));
    EXPECT_EQ(folder.read(picture), earlier);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
  }
#else
  using std::filesystem::perms;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const unsigned default_mode = 0666 & ~mask;
  struct Case {
    const char* label;
    unsigned earlier_mode;  // 0: a link to a file elsewhere is at the picture's name
    bool as_nobody;         // the run, not the earlier picture's owner (root)
    unsigned mode_after;    // 0: the earlier picture is kept
  } cases[] = {
      {"0600", 0600, false, 0600},
      {"0640", 0640, false, 0640},
      {"0751", 0751, false, 0751},
      {"set-user-ID, set-group-ID and sticky bits are not carried", 07755, false, 0755},
      {"read-only, replaced by the superuser", 0444, false, 0444},
      {"read-only", 0444, true, 0},
      {"writable by its owner only", 0644, true, 0},
      {"writable by all", 0666, true, 0666},
      {"a link", 0, false, default_mode},
  };
  for (const ProgramUnderTest* program : all_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      if (c.as_nobody && ::geteuid() != 0) {
        std::cout << "[  SKIPPED ] \"" << c.label << "\": the tests run as an ordinary user\n";
        continue;
      }
      TempFolder folder, elsewhere;
      folder.write("A.GLT", capture());
      const std::string picture = std::string("A.") + program->extension;
      elsewhere.write("linked", earlier);
      ::chmod((elsewhere / "linked").c_str(), 0600);
      if (c.earlier_mode != 0) {
        folder.write(picture, earlier);
        ::chmod((folder / picture).c_str(), c.earlier_mode);
      } else {
        std::filesystem::create_symlink(elsewhere / "linked", folder / picture);
      }
      std::filesystem::permissions(folder.path(), perms::all);  // others may write here
      RunOptions options;
      options.as_nobody = c.as_nobody;
      const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
      EXPECT_EQ(elsewhere.read("linked"), earlier) << "what a link leads to is never written";
      struct stat after;
      ASSERT_EQ(::lstat((folder / picture).c_str(), &after), 0);
      if (c.mode_after == 0) {
        EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) +
                               lines({"Could not write " + folder / picture}));
        EXPECT_EQ(folder.read(picture), earlier);
        EXPECT_EQ(after.st_mode & 07777, c.earlier_mode);
      } else {
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_NE(folder.read(picture), earlier);
        EXPECT_EQ(after.st_mode & 07777, c.mode_after);
      }
    }
  }
#endif
}

// A file at the picture's name that cannot be read may not be replaced: it might be a capture.
TEST(Faults, UnreadableFileAtThePictureNameIsKept) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every file to its one user; the Linux run tests this as user 65534";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as user 65534";
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    folder.write("A.GLT", capture());
    const std::string picture = std::string("A.") + program->extension;
    folder.write(picture, earlier);
    ::chmod((folder / picture).c_str(), 0222);  // anyone may write it, only root read it
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    RunOptions options;
    options.as_nobody = true;
    const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) +
                           lines({"Could not write " + folder / picture}));
    EXPECT_EQ(folder.read(picture), earlier);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
  }
#endif
}

}  // namespace
