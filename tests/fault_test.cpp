// Faults around the conversions: an output name taken by a folder, a disk that fills up, memory
// running out at each allocation in turn, closed standard streams, a console that goes away,
// interruptions, reads that fail or meet a capture shrunk since it was opened, and earlier
// pictures with their permission bits. No fault may cost a file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "tests/support/captures.hpp"
#ifndef _WIN32
#include "tests/support/deep_folder.hpp"
#endif
#include "tests/support/folder_entries.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/reachable_copy.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/slowed_calls.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

const Bytes earlier = {'o', 'l', 'd'};

Bytes capture() {
  return build(capture_cases()[0]).file_bytes();
}

// The tallest picture, 8 x 32768: long enough in the writing for a signal to fall inside it.
Bytes tall_capture() {
  for (const CaptureCase& c : capture_cases()) {
    if (std::string(c.label) == "tallest 8x32768") return build(c).file_bytes();
  }
  throw std::logic_error("no tall capture");
}

std::string opening(const TempFolder& folder, const std::string& base,
                    const ProgramUnderTest& program) {
  return lines({"Converting " + folder / (base + ".GLT"),
                "to " + folder / (base + "." + program.extension)});
}

std::string picture_of(const std::string& base, const ProgramUnderTest& program) {
  return base + "." + program.extension;
}

// What a run without any fault leaves: its console text and every file of the folder.
struct Outcome {
  std::string out;
  std::map<std::string, Bytes> files;
};

std::map<std::string, Bytes> contents(const TempFolder& folder) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : folder.names()) files[name] = folder.read(name);
  return files;
}

// Runs `program` over `mask` in a folder of its own holding `captures`, without any fault.
Outcome normal_run(const std::string& program, const std::map<std::string, Bytes>& captures,
                   const std::string& mask, const TempFolder& like) {
  TempFolder folder;
  for (const auto& [name, bytes] : captures) folder.write(name, bytes);
  const RunResult run = run_program(program, {mask}, folder.path());
  EXPECT_EQ(run.status, 0);
  // The console names the folder: say it as if the run had been in `like`.
  std::string out = run.out;
  const std::string from = TempFolder::join(folder.path(), ""),
                    to = TempFolder::join(like.path(), "");
  for (std::size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size()) {
    out.replace(at, from.size(), to);
  }
  return {out, contents(folder)};
}

// The folder holds exactly these files, with these bytes.
void expect_files(const TempFolder& folder, const std::map<std::string, Bytes>& expected,
                  const char* why = "") {
  std::set<std::string> names;
  for (const auto& entry : expected) names.insert(entry.first);
  EXPECT_EQ(folder.names(), names) << why;
  for (const auto& [name, bytes] : expected) {
    if (folder.names().count(name) != 0) {
      EXPECT_TRUE(folder.read(name) == bytes) << name << " differs";
    }
  }
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(Faults, OutputNameTakenByAFolder) {
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    folder.write("A.GLT", capture());
    const std::string picture = picture_of("A", *program);
    std::filesystem::create_directory(folder / picture);
    const RunResult run = run_program(program->path, {"A"}, folder.path());
    EXPECT_EQ(run.status, 1);  // the picture is not written
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program));
    EXPECT_EQ(run.err, lines({"Could not write " + folder / picture}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / picture));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
  }
}

// A folder the user may not write: the picture's temporary file cannot be made there, which is
// not a name taken, so no other name is tried (strace counts the exclusive creations).
TEST(Faults, AFolderThatCannotBeWrittenIsTriedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every folder to its one user; the Linux run tests this";
#else
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    TempFolder folder;
    folder.write("A.GLT", capture());
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0555));
    RunOptions options;
    options.as_nobody = true;  // the superuser may write any folder
    const RunResult run =
        run_program(strace, {"-f", "-e", "trace=openat", reachable_copy(program->path), "A"},
                    folder.path(), options);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program));
    // Standard error holds strace's lines and the program's own.
    EXPECT_NE(run.err.find(lines({"Could not write " + folder / picture_of("A", *program)})),
              std::string::npos)
        << run.err;
    std::size_t creations = 0;
    for (std::size_t at = 0; (at = run.err.find("O_EXCL", at)) != std::string::npos; ++at)
      ++creations;
    EXPECT_EQ(creations, 1u) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"}));
  }
#endif
}

// The size of the program's picture of capture() when nothing stops it.
long whole_picture_size(const ProgramUnderTest& program) {
  TempFolder folder;
  folder.write("A.GLT", capture());
  run_program(program.path, {"A"}, folder.path());
  return static_cast<long>(folder.read(std::string("A.") + program.extension).size());
}

// The size limit (ulimit -f) as a full disk: the program itself ignores SIGXFSZ, so the write
// fails instead of ending the process, and the batch goes on with the next capture.
TEST(Faults, DiskFullPartWayKeepsTheEarlierPicture) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit to set for one process; the Linux run fills it";
#endif
  for (const ProgramUnderTest* program : all_programs) {
    // Nothing, a little, and all but the last byte of the picture can be written.
    for (const long limit : {0L, 1000L, whole_picture_size(*program) - 1}) {
      SCOPED_TRACE(std::string(program->label) + " limit " + std::to_string(limit));
      TempFolder folder;
      std::string expected = banner(*program), expected_err;
      for (const char* base : {"A", "B"}) {
        folder.write(std::string(base) + ".GLT", capture());
        folder.write(picture_of(base, *program), earlier);
        expected += opening(folder, base, *program) +
                    (program->compresses ? final_progress("Failed.") : "");
        expected_err += lines({"Could not write " + folder / picture_of(base, *program)});
      }
      RunOptions options;
      options.file_size_limit = limit;
      const RunResult run = run_program(program->path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, expected);
      EXPECT_EQ(run.err, expected_err);
      for (const char* base : {"A", "B"})
        EXPECT_EQ(folder.read(picture_of(base, *program)), earlier);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", "B.GLT", picture_of("A", *program),
                                                       picture_of("B", *program)}))
          << "no temporary file left";
    }
  }
}

// The seam counts every allocation of a run, blocks and operator new alike; a run without fault
// says how many there are, and each of them is then made to fail in turn. Whatever fails, the
// process reports it last and stops with 203, leaves no temporary file, and each picture is either
// the earlier one or complete.
TEST(Faults, OutOfMemoryAtEachAllocationStopsWith203AndLosesNothing) {
  for (const ProgramUnderTest* program : all_programs) {
    const std::string a_picture = picture_of("A", *program), b_picture = picture_of("B", *program);
    const std::map<std::string, Bytes> captures = {{"A.GLT", capture()}, {"B.GLT", capture()}};
    TempFolder folder, counter;
    RunOptions counting;
    counting.environment = {{"GLT_COUNT_ALLOCATIONS", counter / "count"}};
    for (const auto& [name, bytes] : captures) folder.write(name, bytes);
    const RunResult full = run_program(program->seam_path, {"*"}, folder.path(), counting);
    ASSERT_EQ(full.status, 0);
    const std::map<std::string, Bytes> complete = contents(folder);
    const Bytes count_text = counter.read("count");
    const long count = std::stol(std::string(count_text.begin(), count_text.end()));
    ASSERT_GE(count, 20) << "at least the ten blocks of each capture";

    const std::string report = lines({"Out of memory: the conversion stops here."});
    for (long failing = 1; failing <= count; ++failing) {
      SCOPED_TRACE(std::string(program->label) + " allocation " + std::to_string(failing) + " of " +
                   std::to_string(count));
      for (const std::string& name : folder.names()) std::filesystem::remove(folder / name);
      for (const auto& [name, bytes] : captures) folder.write(name, bytes);
      folder.write(a_picture, earlier);
      RunOptions options;
      options.environment = {{"GLT_FAIL_ALLOCATION", std::to_string(failing)}};
      const RunResult run = run_program(program->seam_path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.status, 203);
      EXPECT_EQ(run.err, report);  // a failure: on standard error
      const std::string before = run.out;
      EXPECT_TRUE(starts_with(full.out, before)) << "a normal run's text up to the report:\n"
                                                 << before;
      // A picture in place was put there by a commit that nothing could fail after: its lines
      // were all written.
      const std::size_t a_end = full.out.find("Converting " + folder / "B.GLT");
      const std::set<std::string> names = folder.names();
      if (folder.read(a_picture) != earlier) {
        EXPECT_GE(before.size(), a_end) << "A's lines all";
      }
      if (names.count(b_picture) != 0) {
        EXPECT_EQ(before, full.out) << "B's lines all";
      }
      std::set<std::string> expected = {"A.GLT", "B.GLT", a_picture};
      if (names.count(b_picture) != 0) expected.insert(b_picture);
      EXPECT_EQ(names, expected) << "no temporary file left";
      const Bytes a = folder.read(a_picture);
      EXPECT_TRUE(a == earlier || a == complete.at(a_picture)) << "the earlier picture or all";
      if (names.count(b_picture) != 0) {
        EXPECT_EQ(folder.read(b_picture), complete.at(b_picture));
        EXPECT_EQ(a, complete.at(a_picture));
      }
    }
  }
}

// In memory, as the image viewers read a capture, running out is a reason like any other: each
// allocation failing in turn gives "out of memory" and a normal end, never the programs' stop.
TEST(Faults, OutOfMemoryInAPictureFromBytesIsAReason) {
  Bytes short_capture = capture();
  short_capture.resize(100000);
  const struct {
    const char* label;
    Bytes bytes;
    long allocations;  // the pixels, and a copy of the planes padded with zeros for a short one
  } cases[] = {{"complete", capture(), 1}, {"short", short_capture, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder, counter;
    folder.write("A.GLT", c.bytes);
    RunOptions counting;
    counting.environment = {{"GLT_COUNT_ALLOCATIONS", counter / "count"}};
    const RunResult full = run_program(READ_IN_MEMORY, {folder / "A.GLT"}, folder.path(), counting);
    EXPECT_EQ(full.out, "320x204");
    const Bytes count = counter.read("count");
    ASSERT_EQ(std::stol(std::string(count.begin(), count.end())), c.allocations);
    for (long failing = 1; failing <= c.allocations; ++failing) {
      RunOptions options;
      options.environment = {{"GLT_FAIL_ALLOCATION", std::to_string(failing)}};
      const RunResult run = run_program(READ_IN_MEMORY, {folder / "A.GLT"}, folder.path(), options);
      EXPECT_EQ(run.status, 0) << "allocation " << failing;
      EXPECT_EQ(run.out, "cannot be read: out of memory.") << "allocation " << failing;
    }
  }
}

// A quiet run that runs out of memory shows the lines of the capture it stops in, which it held
// back, before the report: what went wrong is never hidden.
TEST(Faults, OutOfMemoryInAQuietRunShowsTheCaptureItStopsIn) {
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    TempFolder folder, counter;
    folder.write("A.GLT", capture());
    folder.write("B.GLT", capture());
    RunOptions counting;
    counting.environment = {{"GLT_COUNT_ALLOCATIONS", counter / "count"}};
    ASSERT_EQ(run_program(program->seam_path, {"-q", "*"}, folder.path(), counting).status, 0);
    const Bytes count = counter.read("count");
    RunOptions options;  // the last block: one that B's conversion asks for
    options.environment = {{"GLT_FAIL_ALLOCATION", std::string(count.begin(), count.end())}};
    const RunResult run = run_program(program->seam_path, {"-q", "*"}, folder.path(), options);
    EXPECT_EQ(run.status, 203);
    const std::string opening =
        lines({"Converting " + folder / "B.GLT", "to " + folder / "B." + program->extension});
    const std::string report = lines({"Out of memory: the conversion stops here."});
    EXPECT_EQ(run.out, "");  // a capture that went wrong: all its lines on standard error
    EXPECT_TRUE(starts_with(run.err, opening)) << run.err;
    EXPECT_TRUE(run.err.size() >= report.size() &&
                run.err.compare(run.err.size() - report.size(), report.size(), report) == 0)
        << run.err;
  }
}

// Whatever standard stream is closed at the start, the console text never reaches a file: the
// picture is a normal run's, byte for byte, and so is the console text where it can be seen.
TEST(Faults, ClosedStandardStreamsTakeNoFile) {
  const std::vector<int> rows[] = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    const std::map<std::string, Bytes> captures = {{"A.GLT", capture()}, {"B.GLT", capture()}};
    const Outcome normal = normal_run(program->path, captures, "*", folder);
    for (const std::vector<int>& closed : rows) {
      std::string label = std::string(program->label) + " without";
      for (const int descriptor : closed) label.append(" ").append(std::to_string(descriptor));
      SCOPED_TRACE(label);
      for (const auto& [name, bytes] : captures) folder.write(name, bytes);
      folder.write(picture_of("A", *program), earlier);
      RunOptions options;
      options.closed_streams = closed;
      const RunResult run = run_program(program->path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.status, 0);
      const bool output_closed = std::find(closed.begin(), closed.end(), 1) != closed.end();
      EXPECT_EQ(run.out, output_closed ? "" : normal.out);
      expect_files(folder, normal.files);
    }
  }
}

// A console whose reader has gone (`glt2gif '*' | head -c 0`, or `| head -1` part way): every
// console write fails, and every capture is still converted exactly as with a console.
TEST(Faults, AConsoleThatGoesAwayCostsNoPicture) {
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    const std::map<std::string, Bytes> captures = {
        {"A.GLT", capture()}, {"B.GLT", tall_capture()}, {"C.GLT", capture()}};
    const Outcome normal = normal_run(program->path, captures, "*", folder);
    for (const long gone_after : {0L, 1L}) {
      SCOPED_TRACE(std::string(program->label) + " reader gone after " +
                   std::to_string(gone_after) + " bytes");
      for (const std::string& name : folder.names()) std::filesystem::remove(folder / name);
      for (const auto& [name, bytes] : captures) folder.write(name, bytes);
      RunOptions options;
      options.output_gone_after = gone_after;
      const RunResult run = run_program(program->path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(starts_with(normal.out, run.out));
      expect_files(folder, normal.files);
    }
  }
}

// Four captures, A to D, and T, whose picture the interruption falls in: the four before it fill
// as many slots of the registry of unfinished files as a program keeps, should it not forget
// them. T is the tall picture where nothing slows the program (Windows), so that the interruption
// can fall while it is written.
std::map<std::string, Bytes> four_then_t(bool tall) {
  std::map<std::string, Bytes> captures;
  for (const char* base : {"A", "B", "C", "D"}) captures[std::string(base) + ".GLT"] = capture();
  captures["T.GLT"] = tall ? tall_capture() : capture();
  return captures;
}

#ifndef _WIN32
// The signals whose default action ends the process and that a program can catch, but SIGPIPE and
// SIGXFSZ, which the programs ignore as a console gone or a full disk.
std::vector<int> interrupting_signals() {
  std::vector<int> numbers = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGPROF, SIGIO,   SIGXCPU, SIGVTALRM, SIGPWR,  SIGSYS,   SIGTRAP,
                              SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGSEGV, SIGSTKFLT};
  numbers.push_back(SIGRTMIN);
  numbers.push_back(SIGRTMAX);
  return numbers;
}
#endif

// An interruption while the picture of T is written, after the pictures of A to D are in place:
// T's temporary file is removed, T's earlier picture and the new ones stay as they are, and the
// program ends as that interruption ends a program. On Linux the seam names the temporary files,
// strace holds the creation of T's and the signal is sent meanwhile: it always comes between the
// file's creation and its registration, where a missing hold would lose it. Where nothing can
// hold the program (Windows), the interruption is sent as soon as T's temporary file appears;
// should it come too late (T's picture in place, or the batch over), the run is repeated.
void expect_interruption_loses_nothing(const ProgramUnderTest& program, int signal,
                                       int interrupted_status, int interrupted_signal) {
#ifdef _WIN32
  const bool held = false;
#else
  const bool held = true;
#endif
  TempFolder folder;
  const std::map<std::string, Bytes> captures = four_then_t(!held);
  const Outcome normal = normal_run(program.path, captures, "*", folder);
  EXPECT_EQ(normal.files.size(), 2 * captures.size()) << "every capture converted";
  const std::string tall = picture_of("T", program);
  RunOptions options;
  options.signal_at_temporary = signal;
  options.temporary_of = tall;
  std::string runner = program.path;
  std::vector<std::string> arguments = {"*"};
  if (held) {
    runner = strace;
    arguments = traced(folder / temporary_name(tall, first_number + 4), "openat", held_call,
                       program.seam_path, {"*"});
    options.environment = chosen_numbers();
    options.signal_the_traced = true;
  }
  bool fell_inside = false;
  for (int attempt = 0; attempt < (held ? 1 : 10) && !fell_inside; ++attempt) {
    for (const std::string& name : folder.names()) std::filesystem::remove(folder / name);
    for (const auto& [name, bytes] : captures) folder.write(name, bytes);
    folder.write(tall, earlier);
    const RunResult run = run_program(runner, arguments, folder.path(), options);
    if (run.break_refused) {
      GTEST_SKIP()
          << "this console cannot send Ctrl+Break to the program (GenerateConsoleCtrlEvent "
             "fails, as under wine)";
    }
    if (run.status == 0 && run.signal == 0) {  // the batch was over before the interruption
      EXPECT_EQ(run.out, normal.out);
      expect_files(folder, normal.files);
      continue;
    }
    EXPECT_EQ(run.status, interrupted_status);
    EXPECT_EQ(run.signal, interrupted_signal);
    EXPECT_TRUE(starts_with(normal.out, run.out)) << "a normal run's text, cut short";
    EXPECT_TRUE(starts_with(run.out, banner(program) + opening(folder, "A", program)));
    std::map<std::string, Bytes> expected = normal.files;
    fell_inside = folder.read(tall) == earlier;
    if (fell_inside) expected[tall] = earlier;
    expect_files(folder, expected, "no temporary file, the pictures untouched");
  }
  EXPECT_TRUE(fell_inside) << "the interruption never fell while the picture was written";
}

TEST(Faults, AnInterruptingSignalRemovesTheUnfinishedPicture) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no signals; Ctrl+Break is tested on its own";
#else
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable << ": nothing holds the program for the signal";
  for (const ProgramUnderTest* program : all_programs) {
    for (const int number : interrupting_signals()) {
      SCOPED_TRACE(std::string(program->label) + " signal " + std::to_string(number) + " (" +
                   strsignal(number) + ")");
      expect_interruption_loses_nothing(*program, number, -1, number);
    }
  }
#endif
}

TEST(Faults, CtrlBreakRemovesTheUnfinishedPicture) {
#ifndef _WIN32
  GTEST_SKIP() << "Ctrl+Break is Windows's own; the signals are tested on their own";
#else
  const int ctrl_c_exit = static_cast<int>(0xC000013A);  // STATUS_CONTROL_C_EXIT
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    expect_interruption_loses_nothing(*program, 1, ctrl_c_exit, 0);
  }
#endif
}

// The same signals, ignored by the caller before the start (nohup): the batch runs as without.
// The sanitizers' runtime, in the builds that have it, would take the signals of a crash over
// before the program starts: it is told to leave them as the caller set them.
TEST(Faults, AnInterruptionIgnoredAtTheStartStaysIgnored) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no signals to ignore; a disabled Ctrl+C never reaches the program";
#else
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    const std::map<std::string, Bytes> captures = {{"A.GLT", capture()}, {"T.GLT", tall_capture()}};
    const Outcome normal = normal_run(program->path, captures, "*", folder);
    for (const int number : interrupting_signals()) {
      SCOPED_TRACE(std::string(program->label) + " signal " + std::to_string(number));
      for (const std::string& name : folder.names()) std::filesystem::remove(folder / name);
      for (const auto& [name, bytes] : captures) folder.write(name, bytes);
      RunOptions options;
      const std::string as_set = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
      options.environment = {{"ASAN_OPTIONS", as_set}, {"UBSAN_OPTIONS", as_set}};
      options.ignored_signal = number;
      options.signal_at_temporary = number;
      options.temporary_of = picture_of("T", *program);
      const RunResult run = run_program(program->path, {"*"}, folder.path(), options);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, normal.out);
      expect_files(folder, normal.files);
    }
  }
#endif
}

// Memory running out while an interruption arrives: the stop removes the temporary file with the
// interruptions held, so one that falls while it does so waits, and the process ends with 203
// and nothing left. strace sends the signal as the stop's close of the temporary file returns,
// between the slot taken back and the file unlinked. The failing allocation is the first that
// comes while the picture's temporary file exists.
TEST(Faults, OutOfMemoryWhileAnInterruptionArrivesLeavesNothing) {
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable << ": nothing sends the signal in the stop";
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    const std::string picture = picture_of("A", *program);
    TempFolder folder, counter;
    folder.write("A.GLT", capture());
    folder.write(picture, earlier);
    RunOptions counting;
    counting.environment = {{"GLT_COUNT_ALLOCATIONS", counter / "count"}};
    ASSERT_EQ(run_program(program->seam_path, {"A"}, folder.path(), counting).status, 0);
    const Bytes count_text = counter.read("count");
    const long count = std::stol(std::string(count_text.begin(), count_text.end()));
    long failing = 0;
    for (long candidate = 1; candidate <= count && failing == 0; ++candidate) {
      folder.write(picture, earlier);
      bool made = false;
      RunOptions options;
      options.environment = chosen_numbers();
      options.environment.push_back({"GLT_FAIL_ALLOCATION", std::to_string(candidate)});
      options.temporary_of = picture;
      options.at_temporary = [&made] { made = true; };
      const RunResult run = run_program(program->seam_path, {"A"}, folder.path(), options);
      if (made && run.status == 203 && folder.read(picture) == earlier) failing = candidate;
    }
    ASSERT_NE(failing, 0) << "no allocation comes while the temporary file exists";
    folder.write(picture, earlier);
    RunOptions options;
    options.environment = chosen_numbers();
    options.environment.push_back({"GLT_FAIL_ALLOCATION", std::to_string(failing)});
    const RunResult run =
        run_program(strace,
                    traced(folder / temporary_name(picture, first_number), "close",
                           "signal=SIGINT:retval=0", program->seam_path, {"A"}),
                    folder.path(), options);
    EXPECT_EQ(run.status, 203) << "allocation " << failing;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture})) << "no temporary file";
    EXPECT_EQ(folder.read(picture), earlier);
  }
}

// A name already taken where the program would make its temporary file, which the seam lets a
// test know beforehand: a file left there (by `kill -9`, say) or a link planted there. The
// program makes its file under the next name, and leaves what was there as it was: the link's
// target is never written.
TEST(Faults, ATakenTemporaryNameLeadsToTheNext) {
  struct Case {
    const char* label;
    bool link;
  } cases[] = {
      {"a file left at the temporary name", false},
#ifndef _WIN32  // wine makes no symbolic links
      {"a link planted at the temporary name", true},
#endif
  };
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder like;
    const Outcome normal = normal_run(program->path, {{"A.GLT", capture()}}, "A", like);
    const std::string picture = picture_of("A", *program);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder folder, elsewhere;
      folder.write("A.GLT", capture());
      const std::string taken = temporary_name(picture, first_number);
      if (c.link) {
        elsewhere.write("target", earlier);
        std::filesystem::create_symlink(elsewhere / "target", folder / taken);
      } else {
        folder.write(taken, earlier);
      }
      RunOptions options;
      options.environment = chosen_numbers();
      const RunResult run = run_program(program->seam_path, {"A"}, folder.path(), options);
      EXPECT_EQ(run.status, 0);
      std::string expected_out = normal.out;
      const std::string from = TempFolder::join(like.path(), ""),
                        to = TempFolder::join(folder.path(), "");
      for (std::size_t at = 0; (at = expected_out.find(from, at)) != std::string::npos;
           at += to.size()) {
        expected_out.replace(at, from.size(), to);
      }
      EXPECT_EQ(run.out, expected_out);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture, taken}));
      EXPECT_EQ(folder.read(picture), normal.files.at(picture));
      if (c.link) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / taken));
        EXPECT_EQ(elsewhere.read("target"), earlier) << "what the link leads to is never written";
      } else {
        EXPECT_EQ(folder.read(taken), earlier);
      }
    }
  }
}

// What is at the picture's name is looked at again just before the picture is put in place: a
// capture copied there while the picture was written is never replaced, nor is another file put
// there meanwhile. strace holds the first write of the temporary file, which the seam names, and
// the file is put at the picture's name meanwhile: after the program has looked at what was
// there, before it puts the picture in place. A capture that is there by the time the temporary
// file has been made is refused at once, before any compression.
TEST(Faults, AFileAppearingAtThePictureNameMeanwhileIsKept) {
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable << ": nothing holds the program meanwhile";
  const Bytes other_capture = tall_capture();
  const Bytes other_file = {'B', 'M', 'o', 't', 'h', 'e', 'r'};
  struct Case {
    const char* label;
    bool earlier_there;  // an earlier picture at the name when the conversion starts
    bool in_place;       // the earlier file is rewritten, as cp does, rather than replaced
    const Bytes& put;
    bool capture;
    bool as_made;  // put there while the temporary file is made, rather than written
  } cases[] = {
      {"a capture copied where there was nothing", false, false, other_capture, true, false},
      {"a capture copied over the earlier picture", true, true, other_capture, true, false},
      {"a capture put in the earlier picture's place", true, false, other_capture, true, false},
      {"another file put where there was nothing", false, false, other_file, false, false},
      {"another file put in the earlier picture's place", true, false, other_file, false, false},
      {"a capture copied as the temporary file is made", true, true, other_capture, true, true},
  };
  for (const ProgramUnderTest* program : all_programs) {
    const std::string picture = picture_of("A", *program);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder folder;
      folder.write("A.GLT", capture());
      if (c.earlier_there) folder.write(picture, earlier);
      RunOptions options;
      options.environment = chosen_numbers();
      options.temporary_of = picture;
      options.at_first_write = !c.as_made;
      options.at_temporary = [&] {
        if (!c.in_place) {
          folder.write("put", c.put);
          std::filesystem::rename(folder / "put", folder / picture);
        } else {
          folder.write(picture, c.put);  // truncated and written: the same file
        }
      };
      const RunResult run =
          run_program(strace,
                      traced(folder / temporary_name(picture, first_number),
                             c.as_made ? "openat" : "write", held_call, program->seam_path, {"A"}),
                      folder.path(), options);
      EXPECT_EQ(run.status, 1) << "the capture is not converted";
      const std::string why =
          c.capture ? "The file " + folder / picture + " is a capture; it is not replaced."
                    : "Could not write " + folder / picture;
      const bool compressed = program->compresses && !c.as_made;
      EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program) +
                             (compressed ? final_progress("Failed.") : ""));
      EXPECT_EQ(run.err, lines({why}));
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture})) << "no temporary file";
      EXPECT_EQ(folder.read(picture), c.put);
    }
  }
}

// A new picture is made with the mode 0666 less the user's file mode mask, as any new file.
TEST(Faults, NewPictureTakesTheUsersMask) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits";
#else
  for (const ProgramUnderTest* program : all_programs) {
    for (const int mask : {022, 002, 077, 0}) {
      SCOPED_TRACE(std::string(program->label) + " umask " + std::to_string(mask));
      TempFolder folder;
      folder.write("A.GLT", capture());
      RunOptions options;
      options.umask = mask;
      EXPECT_EQ(run_program(program->path, {"A"}, folder.path(), options).status, 0);
      struct stat made;
      ASSERT_EQ(::stat((folder / picture_of("A", *program)).c_str(), &made), 0);
      EXPECT_EQ(made.st_mode & 07777, 0666u & ~static_cast<unsigned>(mask));
    }
  }
#endif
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
  const std::string unusable = strace_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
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
          run_program(strace, traced(folder / "A.GLT", "read", c.fault, program->path, {"*"}),
                      folder.path(), options);
      EXPECT_EQ(run.status, 1);  // A is not converted
      const std::string b_converted =
          opening(folder, "B", *program) + (program->compresses ? final_progress() : "");
      EXPECT_EQ(run.out,
                banner(*program) + (c.opened ? opening(folder, "A", *program) : "") + b_converted);
      EXPECT_EQ(run.err, lines({"Could not read " + folder / "A.GLT"}));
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
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program));
    EXPECT_EQ(run.err, lines({"Could not write " + folder / picture}));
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
      EXPECT_EQ(run.status, c.mode_after == 0 ? 1 : 0);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
      EXPECT_EQ(elsewhere.read("linked"), earlier) << "what a link leads to is never written";
      struct stat after;
      ASSERT_EQ(::lstat((folder / picture).c_str(), &after), 0);
      if (c.mode_after == 0) {
        EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program));
        EXPECT_EQ(run.err, lines({"Could not write " + folder / picture}));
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

// A replaced picture keeps the earlier one's group where the user may set it (a member of that
// group), and its owner too when the superuser converts; otherwise it is the user's, as a new
// file is. The permission bits are kept either way.
TEST(Faults, EarlierPicturesOwnerAndGroupAreKept) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows file takes its owner and access from its folder, not from the file "
                  "it replaces";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as other users";
  constexpr unsigned a = 64101, b = 64102, shared = 64100;  // two users and a group of theirs
  using User = RunOptions::User;
  struct Case {
    const char* label;
    unsigned folder_group, folder_mode;
    unsigned owner, group, mode;  // of the earlier picture
    std::optional<User> runs_as;  // nothing: the superuser
    unsigned owner_after, group_after;
  } cases[] = {
      {"a group-shared folder as two users", shared, 0775, a, shared, 0660, User{b, b, {shared}}, b,
       shared},
      {"a group the user is not in", 0, 0777, a, a, 0666, User{b, b, {}}, b, b},
      {"the superuser in a user's folder", a, 0700, a, a, 0600, std::nullopt, a, a},
  };
  for (const ProgramUnderTest* program : all_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder folder;
      folder.write("A.GLT", capture());
      const std::string picture = folder / picture_of("A", *program);
      folder.write(picture_of("A", *program), earlier);
      ASSERT_EQ(::chown(picture.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(::chmod(picture.c_str(), c.mode), 0);
      ASSERT_EQ(::chown(folder.path().c_str(), c.runs_as ? 0 : c.owner, c.folder_group), 0);
      ASSERT_EQ(::chmod(folder.path().c_str(), c.folder_mode), 0);
      RunOptions options;
      options.as_user = c.runs_as;
      const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture_of("A", *program)}));
      EXPECT_NE(folder.read(picture_of("A", *program)), earlier) << "replaced";
      struct stat after;
      ASSERT_EQ(::stat(picture.c_str(), &after), 0);
      EXPECT_EQ(after.st_uid, c.owner_after);
      EXPECT_EQ(after.st_gid, c.group_after);
      EXPECT_EQ(after.st_mode & 07777, c.mode);
    }
  }
#endif
}

// A build that user 65534 may not reach (a clone in root's home, mode 0700) still runs as that
// user: the tests run it from a copy.
TEST(Faults, ProgramsRunAsAnotherUserFromAFolderItCannotEnter) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every file to its one user; the Linux run tests this as user 65534";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as user 65534";
  TempFolder home, work;
  ::chmod(home.path().c_str(), 0700);
  std::filesystem::permissions(work.path(), std::filesystem::perms::all);
  const std::string program = home / "glt2bmp";
  std::filesystem::copy_file(bmp_program.path, program);
  RunOptions options;
  options.as_nobody = true;
  const RunResult run = run_program(program, {"--version"}, work.path(), options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, banner(bmp_program));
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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, banner(*program) + opening(folder, "A", *program));
    EXPECT_EQ(run.err, lines({"Could not write " + folder / picture}));
    EXPECT_EQ(folder.read(picture), earlier);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", picture}));
  }
#endif
}

// Paths longer than the system takes in one call convert, the folder reached a stretch at a time:
// a current folder of 4440 bytes, searched by a wildcard and by a name; picture paths of 4092
// bytes, whose temporary name passes the limit by 3, of exactly 4096, and with a '/' at byte 4096
// after the root, where a stretch of the limit's length would end. Each stretch's folder is let
// go: many captures at a long path convert under a small limit of open files.
TEST(Faults, PathsPastTheSystemsLimitConvert) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit of 4096 bytes for one call is POSIX's";
#else
  struct Case {
    const char* label;
    std::size_t folder_length;
    bool from_inside;  // run in the deep folder with a relative argument, else with a full path
    const char* argument;
    unsigned captures = 1;  // SUNSET alone, or S00, S01 and so on
    long open_files = -1;   // the program's limit of open files; -1: the test's own
  } cases[] = {
      {"a wildcard in a current folder of 4440 bytes", 4440, true, "*"},
      {"a name in a current folder of 4440 bytes", 4440, true, "SUNSET"},
      {"a picture path of 4092 bytes", 4092 - 11, false, nullptr},  // "/SUNSET.BMP" is 11 bytes
      {"a picture path of 4096 bytes", 4096 - 11, false, nullptr},
      {"a '/' at byte 4096 of a stretch after the root", 4096, false, nullptr},
      {"10 captures at a 9000-byte path under 64 open files", 9000, true, "*", 10, 64},
      {"40 captures at a 4200-byte path under 32 open files", 4200, true, "*", 40, 32},
  };
  for (const ProgramUnderTest* program : all_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder base;
      const DeepFolder deep(base, c.folder_length);
      std::vector<std::string> stems;
      for (unsigned i = 0; i < c.captures; ++i) {
        stems.push_back(c.captures == 1 ? "SUNSET"
                                        : std::string("S").append(std::to_string(10 + i)));
        deep.write(stems.back() + ".GLT", capture());
      }
      const std::string argument = c.argument ? c.argument : deep.path() + "/SUNSET";
      RunOptions options;
      options.open_files_limit = c.open_files;
      const RunResult run = run_program(program->path, {argument},
                                        c.from_inside ? deep.path() : base.path(), options);
      EXPECT_EQ(run.status, 0);
      std::string expected = banner(*program);
      std::set<std::string> names;
      for (const std::string& stem : stems) {
        const std::string picture = stem + "." + program->extension;
        expected += lines({"Converting " + deep.path() + "/" + stem + ".GLT",
                           "to " + deep.path() + "/" + picture});
        if (program->compresses) expected += final_progress();
        names.insert({stem + ".GLT", picture});
      }
      EXPECT_EQ(run.out, expected);
      EXPECT_EQ(run.err, "");
      const std::vector<std::string> found = deep.names();
      EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), names);
      EXPECT_GT(deep.read(stems.back() + "." + program->extension).size(), 100u);
    }
  }
#endif
}

}  // namespace
