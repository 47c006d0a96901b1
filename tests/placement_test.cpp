// What is at a picture's name when the picture is put in place: a second process that writes
// there in a loop, an exFAT file system through FUSE (no swap, no links, an inode number for each
// spelling of a name), a folder made unwritable during the run, and an earlier picture removed
// meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/captures.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/slowed_calls.hpp"
#include "tests/support/temp_folder.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#endif

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

const Bytes earlier = {'o', 'l', 'd'};

Bytes capture_number(std::size_t row) {
  return build(capture_cases()[row]).file_bytes();
}

std::set<std::string> names_below(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

std::string picture_of(const std::string& base, const ProgramUnderTest& program) {
  return base + "." + program.extension;
}

// The picture a plain run makes of `capture`, in a folder of its own.
Bytes picture_made_of(const Bytes& capture, const ProgramUnderTest& program) {
  TempFolder folder;
  folder.write("A.GLT", capture);
  if (run_program(program.path, {"-q", "A"}, folder.path()).status != 0) return {};
  return folder.read(picture_of("A", program));
}

#ifndef _WIN32
Bytes tall_capture() {
  for (const CaptureCase& c : capture_cases()) {
    if (std::string(c.label) == "tallest 8x32768") return build(c).file_bytes();
  }
  throw std::logic_error("no tall capture");
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The second process: a plain file, then a capture, renamed onto the picture's name again and
// again until `stop` (a pipe's reading end) sees its writer go. Each capture keeps a second link in
// `keep`, so that its link count tells whether anyone but the racer took it from the picture's name
// before the racer's next rename. Exits with the number of captures lost that way.
int race(const std::string& keep, const std::string& picture, int stop) {
  ::fcntl(stop, F_SETFL, O_NONBLOCK);
  char byte;
  const Bytes plain = {'B', 'M', 'p', 'l', 'a', 'i', 'n'};
  const Bytes capture = capture_number(0);
  int lost = 0;
  std::minstd_rand pause(static_cast<unsigned>(::getpid()));
  while (::read(stop, &byte, 1) < 0) {
    const std::string kept = keep + "/capture", spare = keep + "/spare", other = keep + "/plain";
    write_file(other, plain);
    ::rename(other.c_str(), picture.c_str());
    ::usleep(static_cast<useconds_t>(pause() % 1500));  // the plain file outlives a look, or not
    write_file(kept, capture);
    ::link(kept.c_str(), spare.c_str());
    ::rename(spare.c_str(), picture.c_str());
    ::usleep(200);  // long enough for a rename that had already looked
    struct stat info;
    if (::stat(kept.c_str(), &info) == 0 && info.st_nlink != 2) ++lost;
    ::unlink(kept.c_str());
  }
  return std::min(lost, 255);
}
#endif

// A capture copied to the picture's name while the picture is put in place is never replaced:
// a second process renames a plain file and then a capture onto the name in a loop while the
// picture of another capture is made, a fixed number of times.
TEST(Placement, ARacingWriterNeverLosesItsCapture) {
#ifdef _WIN32
  GTEST_SKIP() << "the racing process is made with fork()";
#else
  constexpr int runs = 1000;
  TempFolder folder, keep;
  folder.write("A.GLT", capture_number(0));
  const Bytes picture_bytes = picture_made_of(capture_number(0), bmp_program);
  const std::string picture = folder / "A.BMP";
  int lost = 0, left = 0;
  for (int run = 0; run < runs; ++run) {
    folder.write("A.BMP", earlier);
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t racer = ::fork();
    ASSERT_GE(racer, 0);
    if (racer == 0) {
      ::close(stop[1]);
      ::_exit(race(keep.path(), picture, stop[0]));
    }
    ::close(stop[0]);
    run_program(bmp_program.path, {"-q", "A"}, folder.path());
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(racer, &status, 0), racer);
    ASSERT_TRUE(WIFEXITED(status));
    lost += WEXITSTATUS(status);
    // A file of the racer's that took the name from the picture between the swap and the swap
    // back stays under the temporary name, named by the lines; the picture itself never does.
    for (const std::string& name : folder.names()) {
      if (name.find('~') == std::string::npos) continue;
      if (folder.read(name) == picture_bytes) ++left;
      std::filesystem::remove(folder / name);
    }
  }
  EXPECT_EQ(lost, 0) << "captures replaced in " << runs << " runs";
  EXPECT_EQ(left, 0) << "runs that left the picture's temporary file";
#endif
}

// A replaced picture takes the owner and mode of what is at its name when it is put in place:
// an earlier picture of another user's, 0600, removed while the picture is written, leaves
// nothing of itself, and the picture is the user's own, the umask applied.
TEST(Placement, AnEarlierPictureRemovedMeanwhileLeavesItsOwnerAndModeBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits";
#else
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable << ": nothing holds the program meanwhile";
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    TempFolder folder;
    folder.write("A.GLT", capture_number(0));
    const std::string picture = picture_of("A", *program);
    folder.write(picture, earlier);
    ::chmod((folder / picture).c_str(), 0600);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((folder / picture).c_str(), 65534, 65534), 0);
    }
    RunOptions options;
    options.environment = chosen_numbers();
    options.umask = 022;
    options.temporary_of = picture;
    options.at_first_write = true;
    options.at_temporary = [&] { std::filesystem::remove(folder / picture); };
    const RunResult run = run_program(strace,
                                      traced(folder / temporary_name(picture, first_number),
                                             "write", held_call, program->seam_path, {"A"}),
                                      folder.path(), options);
    EXPECT_EQ(run.status, 0) << run.out;
    struct stat made;
    ASSERT_EQ(::stat((folder / picture).c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0644u);
    EXPECT_EQ(made.st_uid, ::geteuid());
    EXPECT_EQ(made.st_gid, ::getegid());
    EXPECT_EQ(folder.read(picture), picture_made_of(capture_number(0), *program));
  }
#endif
}

// A folder made unwritable while a picture is written: the picture cannot be put in place, its
// temporary file cannot be removed, and the lines name it, in full.
TEST(Placement, ATemporaryFileThatCannotBeRemovedIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder's access is not taken away by its mode";
#else
  // Quiet or not, the failure's lines are on standard error; only a quiet run holds back the
  // lines that name the capture and its picture, to put them there too.
  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "-q" : "not quiet");
    TempFolder folder;
    folder.write("C014.GLT", tall_capture());
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const std::string picture = folder / "C014.PNG";
    RunOptions options;
    options.environment = chosen_numbers();
    options.as_nobody = true;  // the superuser writes in any folder
    options.temporary_of = "C014.PNG";
    options.at_temporary = [&] { ::chmod(folder.path().c_str(), 0555); };
    std::vector<std::string> arguments = {"--smallest", "C014"};
    if (quiet) arguments.insert(arguments.begin(), "-q");
    const RunResult run = run_program(png_program.seam_path, arguments, folder.path(), options);
    ::chmod(folder.path().c_str(), 0777);
    const std::string temporary = temporary_name(picture, first_number);
    EXPECT_EQ(run.status, 1);
    const std::string closing =
        lines({"Could not write " + picture,
               "The temporary file " + temporary + " could not be removed."});
    if (quiet) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.out.find("The temporary file"), std::string::npos) << run.out;
    ASSERT_GE(run.err.size(), closing.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - closing.size()), closing) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"C014.GLT", "C014.PNG~5a0000"}));
  }
#endif
}

// An exFAT image through exfat-fuse, mounted for one test and taken away after it.
class ExfatMount {
 public:
  ExfatMount() {
#ifdef _WIN32
    why_not_ = "exfat-fuse and loop devices are Linux's";
#else
    if (::geteuid() != 0) {
      why_not_ = "mounting an exFAT image needs root";
      return;
    }
    for (const char* tool : {"/usr/sbin/mkfs.exfat", "/usr/sbin/mount.exfat-fuse",
                             "/usr/sbin/losetup", "/usr/bin/umount"}) {
      if (!std::filesystem::exists(tool)) {
        why_not_ = std::string(tool) + " is not installed (exfatprogs, exfat-fuse)";
        return;
      }
    }
    const RunResult made = run_program(
        "/bin/sh",
        {"-c",
         "truncate -s 16M image && /usr/sbin/mkfs.exfat image >/dev/null && mkdir mount && "
         "device=$(/usr/sbin/losetup -f --show image) && echo \"$device\" && "
         "{ /usr/sbin/mount.exfat-fuse \"$device\" mount >/dev/null 2>&1 || "
         "{ /usr/sbin/losetup -d \"$device\"; exit 1; }; }"},
        folder_.path());
    if (made.status != 0) {
      why_not_ =
          "this machine does not let an exFAT image be mounted through a loop device and "
          "FUSE";
      return;
    }
    device_ = made.out.substr(0, made.out.find('\n'));
#endif
  }
  ~ExfatMount() {
    if (device_.empty()) return;
    run_program("/bin/sh", {"-c", "/usr/bin/umount mount; /usr/sbin/losetup -d " + device_},
                folder_.path());
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  const std::string& why_not() const {
    return why_not_;
  }
  std::string path() const {
    return folder_ / "mount";
  }
  // A new, empty folder of the mount: FUSE remembers each spelling of a name for a while, so no
  // name is used twice.
  std::string new_folder() {
    const std::string folder = path() + "/" + std::to_string(++folders_);
    std::filesystem::create_directory(folder);
    return folder;
  }

 private:
  TempFolder folder_;
  std::string device_, why_not_;
  int folders_ = 0;
};

// exFAT through FUSE neither swaps nor links, and gives each spelling of a name an inode number of
// its own: pictures whose names differ only in case are one file there, and every earlier file
// is still replaced, or kept, as on any other file system.
TEST(Placement, OnExfatNothingIsLost) {
  ExfatMount exfat;
  if (!exfat.why_not().empty()) GTEST_SKIP() << exfat.why_not();
  const Bytes first = capture_number(0), second = capture_number(1);
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    const std::string ext = program->extension;
    const Bytes first_picture = picture_made_of(first, *program);
    TempFolder source;
    std::filesystem::create_directories(source / "r/Sub");
    std::filesystem::create_directories(source / "r/sub");
    std::filesystem::create_directories(source / "a");
    std::filesystem::create_directories(source / "b");
    source.write("r/Sub/A.GLT", first);
    source.write("r/sub/A.GLT", second);
    source.write("a/X.GLT", first);
    source.write("b/x.GLT", second);
    const std::string made_before =
        " was made from another capture in this run; it is not "
        "replaced.";
    {
      SCOPED_TRACE("-r -t over two folders that differ in case");
      const std::string target = exfat.new_folder();
      const RunResult run =
          run_program(program->path, {"-q", "-r", "-t", target, "r"}, source.path());
      EXPECT_EQ(run.status, 1);
      // As cp -r, the folder argument keeps its name under the target; a quiet run's failed
      // capture has its lines on standard error.
      EXPECT_NE(run.err.find("The picture " + target + "/r/sub/A." + ext + made_before),
                std::string::npos)
          << run.err;
      EXPECT_EQ(names_below(target), (std::set<std::string>{"r", "r/Sub", "r/Sub/A." + ext}));
      EXPECT_EQ(TempFolder::read_file(target + "/r/Sub/A." + ext), first_picture);
    }
    {
      SCOPED_TRACE("-t and two captures whose names differ in case");
      const std::string target = exfat.new_folder();
      const RunResult run =
          run_program(program->path, {"-q", "-t", target, "a/X", "b/x"}, source.path());
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("The picture " + target + "/x." + ext + made_before),
                std::string::npos)
          << run.err;
      EXPECT_EQ(names_below(target), (std::set<std::string>{"X." + ext}));
      EXPECT_EQ(TempFolder::read_file(target + "/X." + ext), first_picture);
    }
    {
      SCOPED_TRACE("an earlier picture replaced");
      const std::string target = exfat.new_folder();
      std::ofstream(target + "/X." + ext) << "old";
      EXPECT_EQ(run_program(program->path, {"-q", "-t", target, "a/X"}, source.path()).status, 0);
      EXPECT_EQ(names_below(target), (std::set<std::string>{"X." + ext}));
      EXPECT_EQ(TempFolder::read_file(target + "/X." + ext), first_picture);
    }
    {
      SCOPED_TRACE("a capture at the picture's name in another case");
      const std::string target = exfat.new_folder();
      std::filesystem::copy_file(source / "b/x.GLT", target + "/x." + ext);
      const RunResult run = run_program(program->path, {"-q", "-t", target, "a/X"}, source.path());
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(names_below(target), (std::set<std::string>{"x." + ext}));
      EXPECT_EQ(TempFolder::read_file(target + "/x." + ext), second);
    }
  }
}

}  // namespace
