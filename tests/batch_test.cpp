// The batch as a user meets it: banner, syntax text, the wildcard walk and every refusal, for
// every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/process.hpp"
#include "tests/support/folder_entries.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/capture_builder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// The capture that most tests convert. Its first row alone holds x ^ 0 for x from 0 to 255, so all
// 256 values occur, which the --info rows count on. The colours stay within 0 to 63 and differ
// from one another: i % 64 gives the low six bits of i and (i / 4) % 64 the high six, so entry 200
// is 8, 50, 55.
Bytes standard_capture() {
  fixture::CaptureImage image(fixture::chained_mode, 40);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x ^ y); });
  for (unsigned i = 0; i < 256; ++i) image.set_colour(i, i % 64, (i / 4) % 64, 63 - i % 64);
  return image.file_bytes();
}

TEST(Batch, WithoutANameShowsTheSyntax) {
  TempFolder folder;
  // A capture lies ready, so that a program that took a missing name for a wildcard would leave a
  // picture behind and fail the check at the end.
  folder.write("A.GLT", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    const std::string syntax = lines({
        std::string("Syntax : ") + program->label + " <Source>",
        " <Source> :  Wildcard of GLT files (extension not needed)",
        "",
        program->will_create,
    });
    // An option without a name, and the end of the options with nothing after it, count as no name
    // too: the same text and status 2.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"-r"},
          std::vector<std::string>{"--"}}) {
      const RunResult run = run_program(program->path, arguments, folder.path());
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, banner(*program) + syntax) << program->label;
    }
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"}));
}

TEST(Batch, NoMatchPrintsTheBannerOnly) {
  TempFolder folder;
  // The one file has another extension, so "*", to which the programs add .GLT, passes over it
  // just as "*.GLT" does; the third mask names a folder that is not there.
  folder.write("note.txt", {1});
  for (const ProgramUnderTest* program : all_programs) {
    for (const char* mask : {"*.GLT", "*", "missing/*"}) {
      const RunResult run = run_program(program->path, {mask}, folder.path());
      // Status 1 rather than 2: the command line was good, but nothing was converted. The line
      // that names the mask goes to standard error, which the CommandLines table compares.
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, banner(*program)) << mask;
    }
  }
}

// The closing dot says that the name has no extension, so .GLT is not added and shot.glt stays
// out. The programs share one folder: the pictures of the earlier ones have an extension and so do
// not match "shot." either.
TEST(Batch, NameWithoutExtensionConvertsOnlyThatCapture) {
  TempFolder folder;
  folder.write("shot", standard_capture());
  folder.write("shot.glt", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"shot."}, folder.path());
    EXPECT_EQ(run.status, 0);
    // `folder / "shot"` binds before +, so these are full paths. Just the beginning of the output
    // is compared, because the programs that compress add their progress after the "to" line.
    const std::string opening =
        banner(*program) +
        lines({"Converting " + folder / "shot", "to " + folder / "shot." + program->extension});
    EXPECT_EQ(run.out.substr(0, opening.size()), opening);
    EXPECT_EQ(run.out.find("shot.glt"), std::string::npos);
    EXPECT_TRUE(folder.names().count(std::string("shot.") + program->extension));
  }
  EXPECT_EQ(folder.names().size(), 2 + std::size(all_programs))
      << "shot and shot.glt, a picture each";
}

TEST(Batch, NameThatIsNotUtf8IsMatchedByBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16: every one is valid UTF-8 to the programs";
#endif
  TempFolder folder;
  // The byte 0xE9 followed by a dot is no UTF-8 sequence. The ? of the mask has to match that
  // single byte, and the refusal has to show it unchanged; the two bytes of content get the file
  // refused, so that its name appears in a line.
  folder.write("caf\xE9.GLT", {'h', 'i'});  // Latin-1
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"caf?"}, folder.path());
    EXPECT_EQ(run.out, banner(*program));
    // The / joins the folder with a text that starts with the file's name and goes on with the
    // message.
    EXPECT_EQ(run.err, lines({folder / "caf\xE9.GLT is not a Glimmet .GLT file !"}));
  }
}

// The program is started in a folder that is removed just before: a relative argument cannot be
// expanded, and nothing is searched for elsewhere; an absolute one still works.
TEST(Batch, RemovedCurrentFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not let the current folder of a process be removed";
#endif
  TempFolder folder;
  folder.write("A.GLT", {'h', 'i'});
  const std::string gone = folder / "gone";
  for (const ProgramUnderTest* program : all_programs) {
    for (const std::string& argument : {std::string("A"), folder / "A"}) {
      SCOPED_TRACE(std::string(program->label) + " " + argument);
      // Made again for each run, since the run before removed it.
      std::filesystem::create_directory(gone);
      // After -c and the script, sh takes the next arguments as $0, $1 and $2: the program, the
      // folder to remove and the program's argument. The shell is started in that folder, and
      // rmdir leaves it there without a name. exec puts the program in the shell's place, so that
      // it inherits the lost folder and its exit status is the one the test sees.
      const RunResult run = run_program(
          "/bin/sh", {"-c", "rmdir \"$1\" && exec \"$0\" \"$2\"", program->path, gone, argument},
          gone);
      EXPECT_EQ(run.status, 1);  // nothing converted
      // "A" needs the current folder to become a full path, so it ends there. The absolute path
      // gets as far as opening A.GLT, whose two bytes are refused: proof that the file was
      // reached.
      const std::string after = argument == "A" ? "The current folder cannot be found."
                                                : folder / "A.GLT is not a Glimmet .GLT file !";
      EXPECT_EQ(run.out, banner(*program));
      EXPECT_EQ(run.err, lines({after}));
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"}));
    }
  }
}

// glt2bmp prints no progress, so the whole output of a case can be compared, and with it the order
// of the files: B.GLT comes before a.glt, because capitals sort first.
TEST(Batch, FindsCapturesByMaskAndPassesFullNamesInOrder) {
  struct Case {
    std::string argument;
    std::vector<std::string> found;
    std::string shown = "shots";  // the folder as the lines name it, below the test's folder
  } cases[] = {
      {"shots/a", {"a.glt"}},  // default extension, letters alike in either case
      {"shots/*", {"B.GLT", "a.glt"}},
      {"shots/a.*", {"a.glt", "a.txt"}},  // no extension added
#ifdef _WIN32
      {"./shots/../shots/B", {"B.GLT"}},  // Windows resolves ".." on the text
#else
      {"./shots/../shots/B", {"B.GLT"}, "shots/../shots"},  // the file system resolves ".."
#endif
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "shots");
    folder.write("shots/B.GLT", standard_capture());
    folder.write("shots/a.glt", standard_capture());
    folder.write("shots/a.txt", {'h', 'i'});
    const std::string shots = folder / c.shown;
    const RunResult run = run_program(bmp_program.path, {c.argument}, folder.path());
    std::string expected = banner(bmp_program), expected_err;
    for (const std::string& name : c.found) {
      const std::string full = TempFolder::join(shots, name);
      if (name == "a.txt") {
        expected_err += lines({full + " is not a Glimmet .GLT file !"});
      } else {
        const bool lower = full.ends_with(".glt");  // the picture's extension in the capture's case
        expected += lines({"Converting " + full,
                           "to " + full.substr(0, full.size() - 3) + (lower ? "bmp" : "BMP")});
      }
    }
    EXPECT_EQ(run.out, expected) << c.argument;
    EXPECT_EQ(run.err, expected_err) << c.argument;
  }
}

// One bad or unusual file per row: the console lines after the banner ({} stands for the
// folder), and the files present afterwards.
using Lines = std::vector<std::string>;
using Expect = std::function<Lines(const ProgramUnderTest&)>;

struct BadInput {
  const char* label;
  std::string file;
  std::function<Bytes()> bytes;  // empty: the entry is a folder
  Expect expected;
  bool converts;  // a picture is written, with the conversion's own lines after those above
};

// Changes a fresh copy of the standard capture, so that a row's damage does not reach another row.
// The rows touch byte 1 in the signature, 2 and 3 for the version, 24 for the line width and 34
// for the mode.
Bytes capture_with(std::function<void(Bytes&)> change) {
  Bytes bytes = standard_capture();
  change(bytes);
  return bytes;
}

// For lines that are the same for each program; the texts are copied into the function, so it may
// outlive the call.
Expect says(Lines texts) {
  return [texts](const ProgramUnderTest&) { return texts; };
}

// The program is told by its address, so the argument must be one of the shared program objects
// and not a copy.
Lines unsupported(const ProgramUnderTest& program) {
  if (&program != &gif_program) return {"This video mode is not (yet) supported !"};
  return {"GLT2GIF has encountered an unhandled VGA register combination.",
          "Please send the GLT-file to the author."};
}

// The two lines that name the capture and its picture, then `after`.
Expect opening(std::string file, Expect after = says({})) {
  // The picture's name is the file's up to and with its last dot, then the extension: "my shot
  // 1.GLT" gives "my shot 1.PNG" from glt2png. The names passed in have a dot. `after` is asked
  // when the program is known, as its lines may depend on it.
  return [file, after](const ProgramUnderTest& program) {
    Lines out = {"Converting {}/" + file,
                 "to {}/" + file.substr(0, file.rfind('.') + 1) + program.extension};
    for (const std::string& line : after(program)) out.push_back(line);
    return out;
  };
}

// The bytes are functions, called for each run by ReportsEveryBadFileAndLosesNothing, so that a
// row can stand for a folder by having none.
std::vector<BadInput> bad_inputs() {
  const Expect not_glimmet = says({"{}/X.GLT is not a Glimmet .GLT file !"});
  // The lines for a version above 256: the check is on the whole 16-bit number, so 257 is refused
  // and 256 taken.
  const Expect newer = [](const ProgramUnderTest& program) {
    return Lines{"The file {}/X.GLT was created using a newer version of Glimmet",
                 std::string("You should use the corresponding version of ") + program.label + "."};
  };
  // Splits v low byte first into bytes 2 and 3: 257 becomes 1, 1 and 512 becomes 0, 2. Read the
  // other way round, 512 would be 2 and pass, which the 0x0200 row would catch.
  auto version = [](unsigned v) {
    return [v] { return capture_with([v](Bytes& b) { b[2] = v & 0xFF, b[3] = v >> 8; }); };
  };
  // Keeps the first `size` bytes. The sizes walk along the borders of the format: up to 3 bytes
  // the file is not recognized, at 4 and 64 it is a capture cut too short to convert, and from 65
  // on it converts with a warning. The whole capture has 262 977 bytes.
  auto cut = [](std::size_t size) {
    return [size] { return capture_with([size](Bytes& b) { b.resize(size); }); };
  };
  // Both modes used here are refused after the "to" line, so the picture's name is printed before
  // the layout is judged.
  auto mode = [](std::uint8_t m) {
    return [m] { return capture_with([m](Bytes& b) { b[34] = m; }); };
  };
  const Expect truncated =
      says({"Warning: the file {}/X.GLT is truncated; the missing part is shown in colour 0."});
  const Expect cut_short = says({"The file {}/X.GLT is truncated."});
  return {
      {"wrong signature", "X.GLT", [] { return capture_with([](Bytes& b) { b[1] = 'X'; }); },
       not_glimmet, false},
      {"empty file", "X.GLT", cut(0), not_glimmet, false},
      {"1 byte", "X.GLT", cut(1), not_glimmet, false},
      {"2 bytes", "X.GLT", cut(2), not_glimmet, false},
      {"3 bytes", "X.GLT", cut(3), not_glimmet, false},
      {"version 256", "X.GLT", version(256), opening("X.GLT"), true},
      {"version 257", "X.GLT", version(257), newer, false},
      {"version 0xFFFF", "X.GLT", version(0xFFFF), newer, false},
      {"version 0x0200", "X.GLT", version(0x0200), newer, false},  // low byte first: 512
      {"version 0x0001", "X.GLT", version(0x0001), opening("X.GLT"), true},
      // named as typed, a folder stands for the captures in it: here none ("No file matches")
      {"folder", "X.GLT", nullptr, says({}), false},
      {"layout 0x08", "X.GLT", mode(0x08), opening("X.GLT", unsupported), false},
      {"layout 0x0A", "X.GLT", mode(0x0A), opening("X.GLT", unsupported), false},
      {"width 0", "X.GLT", [] { return capture_with([](Bytes& b) { b[24] = 0; }); },
       opening("X.GLT", says({"The file {}/X.GLT holds no picture (its line width is 0)."})),
       false},
      {"header only", "X.GLT", cut(4), opening("X.GLT", cut_short), false},
      {"inside registers", "X.GLT", cut(64), opening("X.GLT", cut_short), false},
      {"registers only", "X.GLT", cut(65), opening("X.GLT", truncated), true},
      {"inside colour table", "X.GLT", cut(100), opening("X.GLT", truncated), true},
      {"inside planes", "X.GLT", cut(100000), opening("X.GLT", truncated), true},
      {"one byte short", "X.GLT", cut(262976), opening("X.GLT", truncated), true},
      {"own name GIF", "X.GIF", standard_capture,
       opening("X.GIF", says({"The file {}/X.GIF would be overwritten by its own picture."})),
       false},
      {"own name BMP", "X.BMP", standard_capture,
       opening("X.BMP", says({"The file {}/X.BMP would be overwritten by its own picture."})),
       false},
      {"own name PNG", "X.PNG", standard_capture,
       opening("X.PNG", says({"The file {}/X.PNG would be overwritten by its own picture."})),
       false},
      {"spaces", "my shot 1.GLT", standard_capture, opening("my shot 1.GLT"), true},
      {"outside ASCII", "écran-ß.GLT", standard_capture, opening("écran-ß.GLT"), true},
  };
}

// TempFolder::join with an empty name gives the folder with its separator, which takes the place
// of the three characters {}/. The loop searches from the start after each replacement and ends
// when no marker is left, so the folder's own path must not contain one.
std::string with_folder(std::string text, const std::string& folder) {
  const std::string prefix = TempFolder::join(folder, "");
  for (std::size_t at; (at = text.find("{}/")) != std::string::npos;) text.replace(at, 3, prefix);
  return text;
}

// Where a line of the tables goes: standard output for the lines that name a capture and its
// picture, the progress, and what the user asked for (the syntax text, --help, --info's lines);
// standard error for every refusal, failure and warning.
bool on_standard_error(const std::string& line) {
  // The lone space stands for the indented lines of the syntax and help texts. An --info line
  // begins with a file's name, so it is known by ".GLT: " further on: "{}/a.GLT: 320x204" goes to
  // standard output, "{}/a.GLT is not a Glimmet .GLT file !" to standard error.
  for (const char* start : {"Converting ", "to ", "Syntax : ", " "}) {
    if (line.starts_with(start)) return false;
  }
  // An empty line belongs to the syntax text. The two progress marks follow the output, where the
  // callers put the real progress in their place.
  return !line.empty() && line != "{progress}" && line != "{done}" &&
         line.find(".GLT: ") == std::string::npos;
}

// The lines of a table split by stream, each keeping its order. In a quiet run the lines shown
// are those of the captures that went wrong: all of them on standard error.
struct Streams {
  Lines out, err;
};
Streams by_stream(const Lines& texts, bool quiet = false) {
  // One list in console order gives both expectations. Which of two lines on different streams
  // came first is lost here; the terminal test checks that.
  Streams streams;
  for (const std::string& text : texts) {
    (quiet || on_standard_error(text) ? streams.err : streams.out).push_back(text);
  }
  return streams;
}

TEST(Batch, ReportsEveryBadFileAndLosesNothing) {
  for (const ProgramUnderTest* program : all_programs) {
    for (const BadInput& row : bad_inputs()) {
      // The own-name rows apply to the program whose pictures have that extension.
      const bool own_name = std::string(row.label).rfind("own name", 0) == 0;
      // Such a row names its file X.GIF, X.BMP or X.PNG, and substr(2) is the extension after
      // "X."; for another program the file would be an ordinary capture.
      if (own_name && row.file.substr(2) != program->extension) continue;
      SCOPED_TRACE(std::string(program->label) + ": " + row.label);
      // Each row runs in a folder of its own, so the names left afterwards are the row's file and
      // at most its picture.
      TempFolder folder;
      Bytes original;
      if (row.bytes) {
        original = row.bytes();
        folder.write(row.file, original);
      } else {
        std::filesystem::create_directory(folder / row.file);
      }
      const RunResult run = run_program(program->path, {row.file}, folder.path());
      const Streams streams = by_stream(row.expected(*program));
      std::string expected = banner(*program), expected_err;
      for (const std::string& line : streams.out)
        expected += with_folder(line, folder.path()) + line_end;
      for (const std::string& line : streams.err) {
        expected_err += with_folder(line, folder.path()) + line_end;
      }
      EXPECT_EQ(run.status, row.converts ? 0 : 1);
      // The conversion may print its progress after the expected lines, so these are compared as a
      // beginning; a refused file must print nothing more.
      if (row.converts) {
        EXPECT_EQ(run.out.substr(0, expected.size()), expected);
      } else {
        EXPECT_EQ(run.out, expected);
      }
      // For the folder row standard error is left unchecked: its line about no match is not in the
      // table.
      if (row.bytes) {
        EXPECT_EQ(run.err, expected_err);
      }
      // The file itself must still be there in each case. The picture is added just for a row that
      // converts, so a refused file that left an empty or half-written picture fails.
      std::set<std::string> files{row.file};
      if (row.converts)
        files.insert(row.file.substr(0, row.file.rfind('.') + 1) + program->extension);
      EXPECT_EQ(folder.names(), files);
      if (row.bytes) {
        EXPECT_EQ(folder.read(row.file), original) << "the capture is untouched";
      }
    }
  }
}

TEST(Batch, UnreadableFileCannotBeOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every file to its one user; the Linux run tests this as user 65534";
#endif
  TempFolder folder;
  folder.write("X.GLT", standard_capture());
  // The capture is valid, so what stops the program is the missing permission and nothing in the
  // content.
  std::filesystem::permissions(folder / "X.GLT", std::filesystem::perms::none);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);  // others may enter
  RunOptions options;
  options.as_nobody = true;  // root reads every file; an ordinary user does not
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"X"}, folder.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, banner(*program));
    EXPECT_EQ(run.err, lines({"Could'nt open " + folder / "X.GLT"}));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"X.GLT"}));
  }
}

TEST(Batch, OneBadFileDoesNotStopTheOthers) {
  TempFolder folder;
  folder.write("A.GLT", standard_capture());
  // Lies between two captures: A shows the work before the refusal, C that the batch goes on after
  // it.
  folder.write("B.GLT", {'N', 'O'});
  folder.write("C.GLT", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    // "*" gets .GLT added, so the pictures that earlier programs left in this shared folder are
    // not offered to the later ones.
    const RunResult run = run_program(program->path, {"*"}, folder.path());
    EXPECT_EQ(run.status, 1);  // B is refused
    EXPECT_EQ(run.err, lines({folder / "B.GLT is not a Glimmet .GLT file !"}));
    EXPECT_NE(run.out.find("to " + folder / "C." + program->extension), std::string::npos);
  }
  std::set<std::string> names{"A.GLT", "B.GLT", "C.GLT"};
  for (const ProgramUnderTest* program : all_programs) {
    names.insert({std::string("A.") + program->extension, std::string("C.") + program->extension});
  }
  EXPECT_EQ(folder.names(), names);
}

// Folders of several entries: entries of every kind, what may lie at a picture's name, long names
// and names with control characters. Each row makes its entries, runs the program on the argument
// and gives the lines after the banner: "{}/" stands for the folder, "{EXT}" for the program's
// extension, and the line "{progress}" for the progress and "Done." of the programs that compress
// (glt2bmp has none).
// Afterwards the folder holds what it held, except the pictures named in `written`, each the
// standard capture's picture.
struct FolderRow {
  std::string label;
  // Makes the entries before the program is known, so names and link targets may hold "{EXT}",
  // which run_folder_rows fills in. It may throw where the system cannot make such an entry, and
  // the row is then skipped.
  std::function<void(const TempFolder&)> make;
  std::string argument;
  Lines expected;
  // Names with "{EXT}". The bytes are compared with standard_picture, so a picture that comes from
  // other_capture cannot be listed.
  std::vector<std::string> written;
};

std::string for_program(std::string text, const ProgramUnderTest& program) {
  for (std::size_t at; (at = text.find("{EXT}")) != std::string::npos;)
    text.replace(at, 5, program.extension);
  return text;
}

Bytes other_capture() {  // 256 wide, so that its picture differs from the standard one's
  // Rows use it for the second capture of a pair: were it to overwrite the first one's picture,
  // the bytes would no longer be those of standard_picture.
  fixture::CaptureImage image(fixture::chained_mode, 32);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x + y); });
  return image.file_bytes();
}

// The lines of a capture that converts, and of one refused after its "to" line.
Lines converts(const std::string& file, const std::string& picture) {
  // The third line is a mark that run_folder_rows turns into the progress, or into nothing for a
  // program that does not compress.
  return {"Converting {}/" + file, "to {}/" + picture, "{progress}"};
}
// by_stream sends the first two lines to standard output and `why` to standard error, and the
// row's expected status becomes 1, since `why` is no line of a conversion.
Lines refused(const std::string& file, const std::string& picture, const std::string& why) {
  return {"Converting {}/" + file, "to {}/" + picture, why};
}
Lines operator+(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The picture that the program makes of the standard capture.
Bytes standard_picture(const ProgramUnderTest& program) {
  // A plain run in a folder of its own is the measure for the other tests: they check that a
  // picture has the same bytes as this one, not that these bytes are right.
  TempFolder folder;
  folder.write("S.GLT", standard_capture());
  run_program(program.path, {"S"}, folder.path());
  return folder.read(std::string("S.") + program.extension);
}

// A run that waits for something that never comes (a FIFO's writer, the keyboard) is stopped after
// a minute on POSIX, and fails, rather than holding the suite.
RunResult run_bounded(const std::string& program, const std::string& argument,
                      const std::string& folder) {
#ifndef _WIN32
  // timeout ends the program after 60 seconds with status 124, which is neither 0 nor 1, so the
  // row's status check fails. Where the tool is not installed, the program runs without a limit.
  const std::string timeout = "/usr/bin/timeout";
  if (std::filesystem::exists(timeout))
    return run_program(timeout, {"60", program, argument}, folder);
#endif
  return run_program(program, {argument}, folder);
}

void run_folder_rows(const std::vector<FolderRow>& rows) {
  for (const ProgramUnderTest* program : all_programs) {
    const Bytes picture = standard_picture(*program);
    for (const FolderRow& row : rows) {
      SCOPED_TRACE(std::string(program->label) + ": " + row.label);
      TempFolder folder;
      // A row that needs rights or features the system does not give throws here. It is reported
      // on the console and passed over, and the test goes on with the next row without failing.
      try {
        row.make(folder);
      } catch (const std::exception& e) {
        std::cout << "[  SKIPPED ] row \"" << row.label << "\": " << e.what() << "\n";
        continue;
      }
      for (const std::string& name : folder.names()) {  // "{EXT}" in names and link targets
        const std::filesystem::path path = native_path(folder / name);
        const std::filesystem::path renamed = native_path(folder / for_program(name, *program));
        // A link is handled before the names are compared, because its target may hold the mark
        // while its own name does not. A link's target cannot be changed in place, so the link is
        // removed and made again with the new target, which need not exist.
        if (std::filesystem::is_symlink(path)) {
          const std::string target = std::filesystem::read_symlink(path).string();
          std::filesystem::remove(path);
          std::filesystem::create_symlink(for_program(target, *program), renamed);
        } else if (renamed != path) {
          std::filesystem::rename(path, renamed);
        }
      }
      // Taken after the renaming and before the run: what the folder must still hold. The pictures
      // in `written` are put into it below.
      Snapshot expected_entries = snapshot(folder);
      const RunResult run = run_bounded(program->path, row.argument, folder.path());
      const Streams streams = by_stream(row.expected);
      std::string expected = banner(*program), expected_err;
      for (const std::string& line : streams.out) {
        if (line == "{progress}") {
          if (program->compresses) expected += final_progress();
          continue;
        }
        expected += with_folder(for_program(line, *program), folder.path()) + line_end;
      }
      for (const std::string& line : streams.err) {
        expected_err += with_folder(for_program(line, *program), folder.path()) + line_end;
      }
      // 0 when every file found converts: its lines are "Converting", "to" and the progress.
      const bool all_convert =
          std::all_of(row.expected.begin(), row.expected.end(), [](const std::string& line) {
            return line.starts_with("Converting ") || line.starts_with("to ") ||
                   line == "{progress}";
          });
      // The status comes from the row's own lines: one line that is no part of a conversion, such
      // as a file that could not be opened, makes it 1.
      EXPECT_EQ(run.status, all_convert ? 0 : 1);
      EXPECT_EQ(run.out, expected);
      EXPECT_EQ(run.err, expected_err);
      for (const std::string& name : row.written) {
        // A snapshot describes a regular file as "file " and its bytes, so this demands the exact
        // picture, whether the name was free before or held an older file.
        expected_entries[for_program(name, *program)] =
            "file " + std::string(picture.begin(), picture.end());
      }
      const Snapshot entries = snapshot(folder);
      // Equal counts, with each expected name looked up below, leave no room for an entry that
      // should not be there, a forgotten temporary file for instance.
      EXPECT_EQ(entries.size(), expected_entries.size());
      for (const auto& [name, what] : expected_entries) {
        const auto found = entries.find(name);
        if (found == entries.end()) {
          ADD_FAILURE() << name << " is missing";
        } else if (found->second != what) {
          ADD_FAILURE() << name << " is not what it should be: " << found->second.substr(0, 40);
        }
      }
    }
  }
}

std::function<void(const TempFolder&)> captures(std::vector<std::string> names) {
  return [names](const TempFolder& folder) {
    for (const std::string& name : names) folder.write(name, standard_capture());
  };
}

TEST(Batch, RefusesEntriesThatAreNotRegularFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders hold no FIFOs, sockets or device nodes; the platform test "
                  "opens the NUL device";
#else
  // X.GLT is the odd entry; Y.GLT, a capture, follows it at once.
  auto odd = [](std::function<void(const std::string&)> make) {
    // `make` gets the full path of X.GLT. Y.GLT sorts after it, so its conversion shows that the
    // program neither stuck on X.GLT nor gave up the batch.
    return [make](const TempFolder& folder) {
      make(folder / "X.GLT");
      folder.write("Y.GLT", standard_capture());
    };
  };
  auto link_to = [](std::string target) {
    return [target](const std::string& path) { std::filesystem::create_symlink(target, path); };
  };
  // X.GLT is refused without a "Converting" line before it, so it was turned away on opening. As
  // that refusal is in the list, run_folder_rows expects status 1.
  const Lines expected = Lines{"Could'nt open {}/X.GLT"} + converts("Y.GLT", "Y.{EXT}");
  const std::vector<std::string> written = {"Y.{EXT}"};
  // Opening a FIFO for reading can wait for a writer without end; run_bounded cuts such a run off.
  // The outcome must be the same for the odd entry itself and for a link that leads to one.
  run_folder_rows({
      {"FIFO", odd(make_fifo), "*", expected, written},
      {"socket", odd(make_socket), "*", expected, written},
      {"character device", odd([](const std::string& path) { make_device(path, false, 1, 3); }),
       "*", expected, written},
      {"block device", odd([](const std::string& path) { make_device(path, true, 7, 0); }), "*",
       expected, written},
      {"link to the terminal", odd(link_to("/dev/tty")), "*", expected, written},
      {"link to /dev/zero", odd(link_to("/dev/zero")), "*", expected, written},
      {"link to a FIFO",
       [](const TempFolder& folder) {
         // The FIFO has no .GLT at its end, so "*" finds the link X.GLT and not its target.
         make_fifo(folder / "fifo");
         std::filesystem::create_symlink("fifo", folder / "X.GLT");
         folder.write("Y.GLT", standard_capture());
       },
       "*", expected, written},
  });
#endif
}

TEST(Batch, NeverReplacesACaptureNorAPictureMadeInThisRun) {
  const std::string capture_there = "The file {}/B.{EXT} is a capture; it is not replaced.";
  const std::string made_before = "was made from another capture in this run; it is not replaced.";
  // In the first row both files are captures: B.{EXT} is offered first and would write onto
  // itself, then B.gLT would write onto B.{EXT}. The two refusals differ, and `written` is empty.
  std::vector<FolderRow> rows = {
      {"capture at the picture's name",  // B.gLT sorts after every B.{EXT}
       captures({"B.gLT", "B.{EXT}"}),
       "B.*",
       refused("B.{EXT}", "B.{EXT}",
               "The file {}/B.{EXT} would be overwritten by its own picture.") +
           refused("B.gLT", "B.{EXT}", capture_there),
       {}},
      {"a file of one byte Q is no capture",
       [](const TempFolder& folder) {
         // The file at the picture's name holds a single byte, less than a signature, so it must
         // be judged a file like any other and be replaced by the picture.
         folder.write("B.GLT", standard_capture());
         folder.write("B.{EXT}", {'Q'});
       },
       "B",
       converts("B.GLT", "B.{EXT}"),
       {"B.{EXT}"}},
      {"a file beginning QX is no capture",
       [](const TempFolder& folder) {
         folder.write("B.GLT", standard_capture());
         folder.write("B.{EXT}", {'Q', 'X', 'Z'});
       },
       "B",
       converts("B.GLT", "B.{EXT}"),
       {"B.{EXT}"}},
      {"two captures, one picture name: shot and shot.Glt",
       [](const TempFolder& folder) {
         // "shot.*" finds the name without an extension as well, and it sorts before shot.Glt.
         // Both captures lead to shot.{EXT}; the first keeps it, and as the second has another
         // picture, an overwrite would show in the bytes.
         folder.write("shot", standard_capture());
         folder.write("shot.Glt", other_capture());
       },
       "shot.*",
       converts("shot", "shot.{EXT}") +
           refused("shot.Glt", "shot.{EXT}", "The picture {}/shot.{EXT} " + made_before),
       {"shot.{EXT}"}},
#ifdef _WIN32
      // The two names are one file here: the pictures are told apart by identity, not by name.
      {"two spellings of one picture name",
       [](const TempFolder& folder) {
         folder.write("SHOT.Glt", standard_capture());
         folder.write("shot", other_capture());
       },
       "shot.*",
       converts("SHOT.Glt", "SHOT.{EXT}") +
           refused("shot", "shot.{EXT}", "The picture {}/shot.{EXT} " + made_before),
       {"SHOT.{EXT}"}},
#else
      {"two spellings of one picture name are two files here",
       [](const TempFolder& folder) {
         // Both hold the standard capture, because both pictures are made and run_folder_rows
         // compares them with the one standard picture.
         folder.write("SHOT.Glt", standard_capture());
         folder.write("shot", standard_capture());
       },
       "shot.*",
       converts("SHOT.Glt", "SHOT.{EXT}") + converts("shot", "shot.{EXT}"),
       {"SHOT.{EXT}", "shot.{EXT}"}},
      {"X.GLT and X.Glt",
       [](const TempFolder& folder) {
         // "X" gets .GLT added and matches in either case, so it finds both files, X.GLT first;
         // the later capture has to give way.
         folder.write("X.GLT", standard_capture());
         folder.write("X.Glt", other_capture());
       },
       "X",
       converts("X.GLT", "X.{EXT}") +
           refused("X.Glt", "X.{EXT}", "The picture {}/X.{EXT} " + made_before),
       {"X.{EXT}"}},
      {"capture behind a link at the picture's name",
       [](const TempFolder& folder) {
         // The name B.{EXT} leads to a capture by way of the link, so the conversion is refused,
         // and both the link and its target stay as they were.
         folder.write("B.GLT", standard_capture());
         folder.write("shot", standard_capture());
         std::filesystem::create_symlink("shot", folder / "B.{EXT}");
       },
       "B",
       refused("B.GLT", "B.{EXT}", capture_there),
       {}},
      {"a link to a picture made in this run",
       [](const TempFolder& folder) {
         // When the run starts, b.{EXT} leads nowhere. Converting a.GLT first makes its target, so
         // by the time b.GLT is reached the link leads to a picture of this run: the check has to
         // be made then and not at the start.
         folder.write("a.GLT", standard_capture());
         folder.write("b.GLT", other_capture());
         std::filesystem::create_symlink("a.{EXT}", folder / "b.{EXT}");  // not there yet
       },
       "*",
       converts("a.GLT", "a.{EXT}") +
           refused("b.GLT", "b.{EXT}", "The picture {}/b.{EXT} " + made_before),
       {"a.{EXT}"}},
      {"a link to itself at the picture's name",
       [](const TempFolder& folder) {
         // A link that leads to itself cannot be resolved, so it cannot be told what lies there;
         // the conversion fails with the general message and the link stays.
         folder.write("B.GLT", standard_capture());
         std::filesystem::create_symlink("B.{EXT}", folder / "B.{EXT}");
       },
       "B",
       refused("B.GLT", "B.{EXT}", "Could not write {}/B.{EXT}"),
       {}},
      {"a FIFO at the picture's name",
       [](const TempFolder& folder) {
         // Opening a FIFO to write can wait for a reader without end. The program must refuse it,
         // and the snapshot must show the FIFO still in place.
         folder.write("B.GLT", standard_capture());
         make_fifo(folder / "B.{EXT}");
       },
       "B",
       refused("B.GLT", "B.{EXT}", "Could not write {}/B.{EXT}"),
       {}},
#endif
  };
  run_folder_rows(rows);
}

// Every capture whose picture's name is a legal name converts, however little room the name
// leaves for the temporary file's "~" and six characters.
TEST(Batch, LongNamesConvert) {
  std::vector<FolderRow> rows;
  // Adds a row for the file stem + extension. The label gives the name's length in bytes and just
  // its first three, as the whole name would fill the console.
  auto named = [&rows](std::string stem, std::string extension, std::string argument = "*") {
    const std::string file = stem + extension;
    const std::string picture = stem + ".{EXT}";
    rows.push_back({std::to_string(file.size()) + "-byte name " + file.substr(0, 3) + "...",
                    captures({file}),
                    argument,
                    converts(file, picture),
                    {picture}});
  };
  // Four characters are the extension: 255 gives 251 letters and .GLT. The picture's extension is
  // as long, so its name has the same length, up to the 255 bytes that usual file systems allow.
  for (const std::size_t length : {249u, 250u, 254u, 255u}) {
    named(std::string(length - 4, 'L'), ".GLT");
  }
  // "*" would have .GLT added and miss this name, so the mask has an extension part of its own.
  named(std::string(251, 'N'), "", "N*.*");  // no extension: the picture's name is 255 long
#ifndef _WIN32
  // 255 bytes of which 250 are two-byte characters (the Windows build counts UTF-16 units, and
  // wine's host file system bytes: there no legal name is as long)
  std::string accented = "A";
  // 1 + 125 x 2 + 4 = 255 bytes, while the name has just 130 characters: here the limit counts in
  // bytes.
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
  named(accented, ".GLT");
#endif
  run_folder_rows(rows);
}

// Each control character of a name, and each format character that reorders or hides text, is
// shown as '?' in every line; the file is still read, and its picture written, under the name's
// own bytes.
TEST(Batch, ControlCharactersOfNamesAreShownAsQuestionMarks) {
  // `stem` is the name on disk, `shown` what the lines print. A control character becomes one
  // question mark even when it takes two bytes, as C2 9B does. The second stem is written as two
  // literals, because in one the 2 after 9B would be read as a further hexadecimal digit.
  struct Case {
    const char* stem;
    const char* shown;
  } cases[] = {
      {"X\x7FY", "X?Y"},  // DEL
      {"X\xC2\x9B"
       "2J\xC2\x85\xC3\xA9",
       "X?2J?\xC3\xA9"},        // CSI and NEL in UTF-8, é kept
      {"x\u202EFIG", "x?FIG"},  // RIGHT-TO-LEFT OVERRIDE: would show as xGIF.GLT...
      {"X\u2066Y\u2069\u200F\u061C", "X?Y???"},
#ifndef _WIN32  // Windows names hold no characters below U+0020, and no bytes that are not UTF-8
      {"X\x1B[2J\x1B]0;title\x07", "X?[2J?]0;title?"},
      {"X\r\nY", "X??Y"},
      {"X\x9B\xFF\xA0", "X?\xFF\xA0"},  // not UTF-8: the byte 0x9B is a control, 0xFF and 0xA0 not
#endif
  };
  std::vector<FolderRow> rows;
  for (const Case& c : cases) {
    const std::string stem = c.stem, shown = c.shown;
    // The entries and the expected picture have the name's own bytes, the lines the shown form, so
    // a program that wrote the picture under the shown name would fail in the snapshot.
    rows.push_back({"name shown as " + shown,
                    captures({stem + ".GLT"}),
                    "*",
                    converts(shown + ".GLT", shown + ".{EXT}"),
                    {stem + ".{EXT}"}});
  }
  run_folder_rows(rows);
}

// The one table of command lines, run by every program: the arguments, the tree of the folder
// before, the console lines after the banner and those on standard error, the exit status, and
// the entries the run adds to the tree (afterwards the tree is what it was, and these).
//
// Entries of the tree: "name/" a folder, "name" a file of two bytes (so it says it is not a
// capture when offered), "name=KIND" a capture of that kind (see capture_of), "name->target" a
// link, "name=>file" a second hard link to a file made before. "{EXT}" stands for the program's
// pictures' extension, in names and lines alike. Lines: "{}/" for the folder ("{}/" in arguments
// too), "{name}" for the program's name as typed,
// "{progress}" for the progress and "Done." of a 320x204 picture, "{done}" for a quiet run's
// "Compressing : Done."; both are nothing for glt2bmp, which does not compress.
struct CommandLine {
  std::string label;
  std::vector<std::string> arguments;
  // Made in this order: a folder has to stand before its contents and a file before a hard link to
  // it.
  std::vector<std::string> files;
  // The lines in the order of a console, refusals among them; by_stream sorts them by stream.
  std::function<std::vector<std::string>(const ProgramUnderTest&)> out;
  std::vector<std::string> err;
  // 0 when the request was carried out in full, 1 when a file was refused or a name matched
  // nothing, 2 when the command line itself was at fault.
  int status;
  // Folders end in "/". A picture must be there as a regular file; its bytes are compared in other
  // tests.
  std::vector<std::string> made = {};
  bool banner = true;  // false: a quiet run, without one
};

std::vector<std::string> syntax_text(const ProgramUnderTest& program) {
  return {std::string("Syntax : ") + program.label + " <Source>",
          " <Source> :  Wildcard of GLT files (extension not needed)", "", program.will_create};
}

std::vector<std::string> help_text(const ProgramUnderTest& program) {
  // --help begins with the syntax text, so a change there shows in both; the option lines follow
  // in the order in which the programs print them.
  std::vector<std::string> text = syntax_text(program);
  for (const char* line : {
           " -t DIR, --target-directory=DIR  Write the pictures into the folder DIR.",
           " -o FILE, --output=FILE          Write the one capture's picture to FILE (- for "
           "standard output).",
           " -r, --recursive                 Look for the captures in every subfolder too.",
           " -q, --quiet                     Show only the files that went wrong.",
           " --info                          Describe each capture; convert nothing.",
           " -h, --help                      Show this text.",
           " --version                       Show the banner alone.",
       }) {
    text.push_back(line);
  }
  if (&program == &png_program) {
    text.push_back(
        " --smallest                      Spend more time for the smallest file that keeps the "
        "indices.");
  }
  return text;
}

std::vector<std::string> nothing(const ProgramUnderTest&) {
  return {};
}

// Wraps lines that need no look at the program. They may still contain {EXT}, {ext} and {name},
// which console_text fills in through on_system.
std::function<std::vector<std::string>(const ProgramUnderTest&)> fixed(
    std::vector<std::string> texts) {
  return [texts](const ProgramUnderTest&) { return texts; };
}

#ifdef _WIN32
// A constant that the tables can use to choose between values inside their braces; both choices
// are compiled on each system.
const bool posix = false;
#else
const bool posix = true;
#endif

// The kinds of capture a tree may hold.
Bytes capture_of(const std::string& kind) {
  // The kinds made here share the width value 40; the mode decides the height that --info shows,
  // 204 rows for the chained picture and 819 for the other two.
  auto painted = [](std::uint8_t mode, std::function<std::uint8_t(unsigned, unsigned)> paint) {
    fixture::CaptureImage image(mode, 40);
    image.paint(paint);
    return image;
  };
  if (kind == "capture") return standard_capture();
  if (kind == "unchained")
    return painted(fixture::unchained_mode, [](unsigned, unsigned) { return std::uint8_t{7}; })
        .file_bytes();
  if (kind == "text")
    return painted(fixture::text_mode,
                   [](unsigned x, unsigned) { return static_cast<std::uint8_t>(x % 4); })
        .file_bytes();
  if (kind == "last row other") {  // of one colour but a pixel of the last row
    // The pixel at column 5 of row 203, the last of 204, has value 1 and the rest 0. A count that
    // stops a row early would say one colour instead of two.
    return painted(
               fixture::chained_mode,
               [](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x == 5 && y == 203); })
        .file_bytes();
  }
  if (kind == "truncated") {  // of one colour, 9: the planes missing are read as colour 0
    Bytes bytes = painted(fixture::chained_mode, [](unsigned, unsigned) {
                    return std::uint8_t{9};
                  }).file_bytes();
    // 100 000 bytes reach past the registers and colours into the planes, so the file still
    // converts; 9 and the 0 of the missing part make the two colours that --info counts.
    bytes.resize(100000);
    return bytes;
  }
  // The kinds that follow are the standard capture with a byte or two changed; a kind not named
  // here comes back as the standard capture itself.
  Bytes bytes = standard_capture();
  if (kind == "unsupported") bytes[34] = 0x08;  // chain 4 without Odd/Even Disable
  // The version is stored low byte first: 1, 0 is 1 and shown as version 0.1; 1, 1 on the next
  // line is 257, just above the 256 that is shown as 1.0.
  if (kind == "version 0.1") bytes[2] = 1, bytes[3] = 0;
  if (kind == "newer") bytes[2] = 1, bytes[3] = 1;
  return bytes;
}

// The program's extension in lower case: "gif".
[[maybe_unused]] std::string lower(const ProgramUnderTest& program) {
  std::string text = program.extension;
  // The cast to unsigned char is needed: tolower is undefined for the negative values that a char
  // may have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The folder's names written as the programs write them: {} and the separators of this system.
std::string on_system(std::string text, const std::string& folder,
                      const ProgramUnderTest& program) {
  // "{name}" is the label in small letters, as in "see glt2png --help".
  std::string name = program.label;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at; (at = text.find("{name}")) != std::string::npos;) text.replace(at, 6, name);
  for (std::size_t at; (at = text.find("{EXT}")) != std::string::npos;)
    text.replace(at, 5, program.extension);
  // "{ext}" is for the pictures of captures with a lower-case extension: x.glt gives x.{ext},
  // Y.GLT gives Y.{EXT}.
  std::string lower = program.extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at; (at = text.find("{ext}")) != std::string::npos;) text.replace(at, 5, lower);
  // A text without the folder mark is left with its slashes, so arguments such as shots/a and
  // entries of a tree reach Windows as they are typed.
  if (text.find("{}/") == std::string::npos) return text;
#ifdef _WIN32
  // Turns the slashes of the whole text, the one in the mark included, which is why the mark
  // searched for below has a backslash here.
  std::replace(text.begin(), text.end(), '/', '\\');
  const std::string marker = "{}\\";
#else
  const std::string marker = "{}/";
#endif
  const std::string prefix = TempFolder::join(folder, "");
  for (std::size_t at; (at = text.find(marker)) != std::string::npos;)
    text.replace(at, marker.size(), prefix);
  return text;
}

std::string console_text(const std::vector<std::string>& texts, const std::string& folder,
                         const ProgramUnderTest& program) {
  std::string out;
  for (const std::string& text : texts) {
    // Both marks stand for the same text; {done} is used in quiet runs, where it follows a
    // capture's warning.
    if (text == "{progress}" || text == "{done}") {
      if (program.compresses) out += final_progress();
    } else {
      out += on_system(text, folder, program) + line_end;
    }
  }
  return out;
}

// Every entry below `folder`, by its path with '/' between folders, with what it is: a folder, a
// link and its target, or a file and its bytes. Links are not followed.
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  const std::filesystem::path root = native_path(folder);
  // The iterator enters folders but not links to folders, its default, so a link that leads back
  // up does not send the walk round in circles.
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    // The path from the root down, with / on each system and in UTF-8, so that the names compare
    // equal to those in the tables.
    const std::u8string relative = it->path().lexically_relative(root).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    // Asked first: is_directory follows a link, so a link to a folder would otherwise be entered
    // in the map as a folder.
    if (it->is_symlink()) {
      tree[name] = "link to " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      // The closing slash makes a folder's key equal to its form in `files` and `made`, such as
      // "out/caps/".
      tree[name + "/"] = "folder";
    } else {
      const Bytes bytes = TempFolder::read_file(TempFolder::join(folder, name));
      tree[name] = "file " + std::string(bytes.begin(), bytes.end());
    }
  }
  return tree;
}

void make_tree(const TempFolder& folder, const std::vector<std::string>& files,
               const ProgramUnderTest& program) {
  // `file` is a copy, as the marks in it are filled in on the next line; the folder passed there
  // is empty, since entries are named from the folder down.
  for (std::string file : files) {
    file = on_system(file, "", program);
    // "=>" also holds a "=", so the hard link has to be tested before the kind: in
    // "b/x.GLT=>a/x.GLT" both searches stop at position 7. A folder is known by its closing slash
    // before all of these.
    const std::size_t kind = file.find('='), link = file.find("->"), hard = file.find("=>");
    if (file.back() == '/') {
      std::filesystem::create_directory(native_path(folder / file.substr(0, file.size() - 1)));
    } else if (hard != std::string::npos) {
      // The first path is the file that is already there, the second the new name. From then on
      // both names lead to one file, which the rows about hard links use to see how often it is
      // converted.
      std::filesystem::create_hard_link(native_path(folder / file.substr(hard + 2)),
                                        native_path(folder / file.substr(0, hard)));
    } else if (link != std::string::npos) {
      // The target is stored as text and read from the link's own folder, so "s1/z.GLT->b.GLT"
      // leads to s1/b.GLT; nothing checks here that it exists.
      std::filesystem::create_symlink(file.substr(link + 2), folder / file.substr(0, link));
    } else if (kind != std::string::npos) {
      folder.write(file.substr(0, kind), capture_of(file.substr(kind + 1)));
    } else {
      folder.write(file, {'h', 'i'});
    }
  }
}

// A line per refusal under --info: "{}/X.GLT: refused: " and the first line the conversion gives.
std::string info_refused(const std::string& file, const std::string& why) {
  // The line holds ".GLT: ", so on_standard_error sends it to standard output although it tells of
  // a refusal: it is the answer that --info was asked for.
  return "{}/" + file + ": refused: " + why;
}

std::vector<CommandLine> command_lines() {
  using Texts = std::vector<std::string>;
  // For the rows about names without an extension: "shot" and "SHOT2" have none, "shot.glt" has
  // the usual one and "a.b" another, which none of the masks may find.
  const Texts shots = {"shot", "shot.glt", "SHOT2", "a.b"};
  const Texts not_captures = {"{}/SHOT2 is not a Glimmet .GLT file !",
                              "{}/shot is not a Glimmet .GLT file !"};
  auto converts = [](const std::string& file, const std::string& picture) {
    return Texts{"Converting {}/" + file, "to {}/" + picture, "{progress}"};
  };
  auto plus = [](Texts first, const Texts& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const Texts two_captures = {"a.GLT=capture", "b.GLT=capture"};
  // An unknown option stops the run before the first capture: the rows that use it expect no line
  // but this one, status 2 and no entry made, even with good names beside it.
  auto unknown = [](const std::string& option) {
    return Texts{"Unknown option " + option + "; see {name} --help"};
  };
  // The rows pin down rules that the programs share. One capture reached by several names is
  // converted once as long as it would make the same picture; two hard links beside different
  // pictures are both converted. With -o the number of captures is judged after the names have
  // been expanded. Under -t a picture's place depends on the argument: a folder given with -r
  // keeps its own name below the target, while the matches of a wildcard go directly into it.
  std::vector<CommandLine> rows = {
      {"no argument", {}, {}, syntax_text, {}, 2},
      {"--help", {"--help"}, {}, help_text, {}, 0},
      {"-h", {"-h"}, {}, help_text, {}, 0},
      {"/?",
       {"/?"},
       {},
       posix ? nothing : help_text,
       posix ? Texts{"No file matches /?.GLT."} : Texts{},  // a path on POSIX
       posix ? 1 : 0},
      {"--version", {"--version"}, {}, nothing, {}, 0},
      {"--help wins over --version", {"--version", "--help"}, {}, help_text, {}, 0},
      {"--help wins over a later --version", {"-h", "--version"}, {}, help_text, {}, 0},
      {"--version beside a name",
       {"--version", "a"},
       {"a.GLT=capture"},
       nothing,
       {"Option --version stands alone; see {name} --help"},
       2},
      {"two arguments",
       {"a.GLT", "b.GLT"},
       {"a.GLT", "b.GLT"},
       fixed({"{}/a.GLT is not a Glimmet .GLT file !", "{}/b.GLT is not a Glimmet .GLT file !"}),
       {},
       1},
      {"three arguments",
       {"a", "b", "c"},
       {},
       nothing,
       {"No file matches {}/a.GLT.", "No file matches {}/b.GLT.", "No file matches {}/c.GLT."},
       1},
      {"--help and more", {"--help", "a"}, {}, help_text, {}, 0},
      {"--help beside names and options",
       {"a", "--help", "-r"},
       {"a.GLT=capture"},
       help_text,
       {},
       0},
      {"no such name", {"nosuch"}, {"note.txt"}, nothing, {"No file matches {}/nosuch.GLT."}, 1},
      {"no such folder", {"nosuchdir/*"}, {}, nothing, {"No file matches {}/nosuchdir/*.GLT."}, 1},
      {"empty argument", {""}, {}, nothing, {"No file matches {}/.GLT."}, 1},
      {"a folder's name", {"sub/"}, {"sub/"}, nothing, {"No file matches {}/sub/*.GLT."}, 1},
      {"no capture", {"*.GLT"}, {"note.txt"}, nothing, {"No file matches {}/*.GLT."}, 1},
      {"a control character in the mask",
       {"\x1B[2J*"},
       {"note.txt"},
       nothing,
       {"No file matches {}/?[2J*.GLT."},
       1},
      {"a format character in the mask",
       {"x\u202E*"},
       {"note.txt"},
       nothing,
       {"No file matches {}/x?*.GLT."},
       1},
      {"name without extension",
       {"shot."},
       shots,
       fixed({"{}/shot is not a Glimmet .GLT file !"}),
       {},
       1},
      {"in either case", {"SHOT."}, shots, fixed({"{}/shot is not a Glimmet .GLT file !"}), {}, 1},
      {"every name without extension", {"*."}, shots, fixed(not_captures), {}, 1},
      {"with or without extension",
       {"shot.*"},
       shots,
       fixed({"{}/shot is not a Glimmet .GLT file !", "{}/shot.glt is not a Glimmet .GLT file !"}),
       {},
       1},
      {"one character",
       {"caf?"},
       {"café.GLT"},
       fixed({"{}/café.GLT is not a Glimmet .GLT file !"}),
       {},
       1},
      {"two bytes are one character",
       {"caf??"},
       {"café.GLT"},
       nothing,
       {"No file matches {}/caf??.GLT."},
       1},
      {"a capital outside ASCII",
       {"CAFÉ"},
       {"café.GLT"},
       fixed({"{}/café.GLT is not a Glimmet .GLT file !"}),
       {},
       1},

      // Many names: each argument's matches in turn, one batch.
      {"several names",
       {"a", "b.GLT"},
       two_captures,
       fixed(plus(converts("a.GLT", "a.{EXT}"), converts("b.GLT", "b.{EXT}"))),
       {},
       0,
       {"a.{EXT}", "b.{EXT}"}},
      {"a shell-expanded list, in the order given",
       {"b.GLT", "c.txt", "a.GLT"},
       {"a.GLT=capture", "b.GLT=capture", "c.txt"},
       fixed(plus(plus(converts("b.GLT", "b.{EXT}"), {"{}/c.txt is not a Glimmet .GLT file !"}),
                  converts("a.GLT", "a.{EXT}"))),
       {},
       1,
       {"a.{EXT}", "b.{EXT}"}},
      {"one capture found twice",
       {"a.GLT", "*"},
       {"a.GLT=capture"},
       fixed(converts("a.GLT", "a.{EXT}")),
       {},
       0,
       {"a.{EXT}"}},
      {"the rule about pictures made in this run spans the arguments",
       {"x.GLT", "x."},
       {"x.GLT=capture", "x=capture"},
       fixed(plus(converts("x.GLT", "x.{EXT}"),
                  {"Converting {}/x", "to {}/x.{EXT}",
                   "The picture {}/x.{EXT} was made from another capture in this run; it is not "
                   "replaced."})),
       {},
       1,
       {"x.{EXT}"}},
      {"one name matching nothing among others",
       {"a", "nosuch", "b"},
       two_captures,
       fixed(plus(converts("a.GLT", "a.{EXT}"), converts("b.GLT", "b.{EXT}"))),
       {"No file matches {}/nosuch.GLT."},
       1,
       {"a.{EXT}", "b.{EXT}"}},

      // Options.
      {"-- ends the options",
       {"--", "-h"},
       {"-h.GLT"},
       fixed({"{}/-h.GLT is not a Glimmet .GLT file !"}),
       {},
       1},
      {"a second -- is a name",
       {"--", "--"},
       {"--.GLT"},
       fixed({"{}/--.GLT is not a Glimmet .GLT file !"}),
       {},
       1},
      {"a file named - is reached by its path",
       {"./-"},
       {"-.GLT"},
       fixed({"{}/-.GLT is not a Glimmet .GLT file !"}),
       {},
       1},
      {"-o with two captures",
       {"-o", "out.{EXT}", "a", "b"},
       two_captures,
       nothing,
       {"Option -o takes one capture, not 2; see {name} --help"},
       2},
      {"-o with a wildcard that finds two",
       {"*", "--output=out.{EXT}"},
       two_captures,
       nothing,
       {"Option -o takes one capture, not 2; see {name} --help"},
       2},
      {"-o with no capture",
       {"-o", "out.{EXT}", "nosuch"},
       {},
       nothing,
       {"No file matches {}/nosuch.GLT."},
       1},
      {"-o FILE",
       {"-o", "out.{EXT}", "a"},
       {"a.GLT=capture"},
       fixed(converts("a.GLT", "out.{EXT}")),
       {},
       0,
       {"out.{EXT}"}},
      {"--output=FILE into a folder, one capture found twice",
       {"--output=sub/p.x", "a", "a.GLT"},
       {"a.GLT=capture", "sub/"},
       fixed(converts("a.GLT", "sub/p.x")),
       {},
       0,
       {"sub/p.x"}},
      {"-o onto a capture",
       {"-o", "b.GLT", "a"},
       {"a.GLT=capture", "b.GLT=capture"},
       fixed({"Converting {}/a.GLT", "to {}/b.GLT",
              "The file {}/b.GLT is a capture; it is not replaced."}),
       {},
       1},
      {"-o without its value",
       {"a", "-o"},
       {"a.GLT=capture"},
       nothing,
       {"Option -o needs a file; see {name} --help"},
       2},
      {"options after the names",
       {"a", "-q"},
       {"a.GLT=capture"},
       nothing,
       {},
       0,
       {"a.{EXT}"},
       false},
      {"grouped short options",
       {"-qr", "."},
       {"a.GLT=capture", "sub/", "sub/b.GLT=capture"},
       nothing,
       {},
       0,
       {"a.{EXT}", "sub/b.{EXT}"},
       false},
      {"-x", {"-x"}, {}, nothing, unknown("-x"), 2},
      {"an unknown letter in a group", {"-rx", "a"}, {"a.GLT=capture"}, nothing, unknown("-x"), 2},
      {"an unknown letter before a known one", {"-xr"}, {}, nothing, unknown("-x"), 2},
      {"an unknown letter outside ASCII", {"-é"}, {}, nothing, unknown("-é"), 2},
      {"an unknown long option with a value", {"--bogus=1"}, {}, nothing, unknown("--bogus"), 2},
      {"long options are not abbreviated",
       {"--rec", "a"},
       {"a.GLT=capture"},
       nothing,
       unknown("--rec"),
       2},
      {"an unknown option among names converts nothing",
       {"a", "-x", "b"},
       two_captures,
       nothing,
       unknown("-x"),
       2},
      {"an unknown option under -q",
       {"-q", "--bogus"},
       {},
       nothing,
       unknown("--bogus"),
       2,
       {},
       false},
      {"a value to an option that takes none",
       {"--quiet=yes", "a"},
       {"a.GLT=capture"},
       nothing,
       {"Option --quiet takes no value; see {name} --help"},
       2},
      {"-t without its value",
       {"a", "-t"},
       {"a.GLT=capture"},
       nothing,
       {"Option -t needs a folder; see {name} --help"},
       2},
      {"--target-directory without its value",
       {"a", "--target-directory"},
       {"a.GLT=capture"},
       nothing,
       {"Option --target-directory needs a folder; see {name} --help"},
       2},
      {"--target-directory= names no folder",
       {"--target-directory=", "a"},
       {"a.GLT=capture"},
       nothing,
       {"Option --target-directory needs a folder; see {name} --help"},
       2},

      // -t: the pictures go into the folder, the captures' folders are only read.
      {"-t into an empty folder",
       {"-t", "out", "*"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t attached",
       {"-tout", "a"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t at the end of a group",
       {"-rqt", "out", "a"},
       {"a.GLT=capture", "out/"},
       nothing,
       {},
       0,
       {"out/a.{EXT}"},
       false},
      {"--target-directory=",
       {"--target-directory=out", "a"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"--target-directory and a separate value",
       {"a", "--target-directory", "out/"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t as a full path",
       {"-t", "{}/out", "a"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t from another folder's captures, not below them",
       {"-t", "out", "caps/a"},
       {"caps/", "caps/a.GLT=capture", "out/"},
       fixed(converts("caps/a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t into a folder holding a capture at a picture's name",
       {"-t", "out", "*"},
       {"a.GLT=capture", "b.GLT=capture", "out/", "out/a.{EXT}=capture"},
       fixed(plus({"Converting {}/a.GLT", "to {}/out/a.{EXT}",
                   "The file {}/out/a.{EXT} is a capture; it is not replaced."},
                  converts("b.GLT", "out/b.{EXT}"))),
       {},
       1,
       {"out/b.{EXT}"}},
      {"-t and the same picture twice",
       {"-t", "out", "a", "caps/a"},
       {"a.GLT=capture", "caps/", "caps/a.GLT=capture", "out/"},
       fixed(plus(converts("a.GLT", "out/a.{EXT}"),
                  {"Converting {}/caps/a.GLT", "to {}/out/a.{EXT}",
                   "The picture {}/out/a.{EXT} was made from another capture in this run; it is "
                   "not replaced."})),
       {},
       1,
       {"out/a.{EXT}"}},
      {"-t missing",
       {"-t", "nosuch", "a"},
       {"a.GLT=capture"},
       nothing,
       {"nosuch is not a folder."},
       2},
      {"-t naming a file",
       {"a", "-t", "a.GLT"},
       {"a.GLT=capture"},
       nothing,
       {"a.GLT is not a folder."},
       2},
      {"-t empty, quoted",
       {"-t", "", "a"},
       {"a.GLT=capture"},
       nothing,
       {"\"\" is not a folder."},
       2},
      {"-t with spaces at its ends, quoted",
       {"-t", " out ", "a"},
       {"a.GLT=capture", "out/"},
       nothing,
       {"\" out \" is not a folder."},
       2},
      {"-t . shown without its \".\"",
       {"-t", ".", "a"},
       {"a.GLT=capture"},
       fixed(converts("a.GLT", "a.{EXT}")),
       {},
       0,
       {"a.{EXT}"}},
      {"-t with \"./\" parts shown without them",
       {"-t", "./out/.", "a"},
       {"a.GLT=capture", "out/"},
       fixed(converts("a.GLT", "out/a.{EXT}")),
       {},
       0,
       {"out/a.{EXT}"}},
      {"-t and one capture through two hard links, converted once",
       {"-t", "out", "a/x", "b/x"},
       {"a/", "a/x.GLT=capture", "b/", "b/x.GLT=>a/x.GLT", "out/"},
       fixed(converts("a/x.GLT", "out/x.{EXT}")),
       {},
       0,
       {"out/x.{EXT}"}},
      {"two hard links of one capture beside their own pictures",
       {"a/x", "b/x"},
       {"a/", "a/x.GLT=capture", "b/", "b/x.GLT=>a/x.GLT"},
       fixed(plus(converts("a/x.GLT", "a/x.{EXT}"), converts("b/x.GLT", "b/x.{EXT}"))),
       {},
       0,
       {"a/x.{EXT}", "b/x.{EXT}"}},

      // -r: depth first, a folder's own matches before its subfolders.
      {"-r over three levels",
       {"-r", "*.GLT"},
       {"a.GLT=capture", "t/", "t/e.GLT=capture", "s1/", "s1/b.GLT=capture", "s1/s2/",
        "s1/s2/c.GLT=capture", "s1/s2/s3/", "s1/s2/s3/d.GLT=capture", "s1/s2/s3/n.txt"},
       fixed(plus(plus(plus(converts("a.GLT", "a.{EXT}"), converts("s1/b.GLT", "s1/b.{EXT}")),
                       plus(converts("s1/s2/c.GLT", "s1/s2/c.{EXT}"),
                            converts("s1/s2/s3/d.GLT", "s1/s2/s3/d.{EXT}"))),
                  converts("t/e.GLT", "t/e.{EXT}"))),
       {},
       0,
       {"a.{EXT}", "s1/b.{EXT}", "s1/s2/c.{EXT}", "s1/s2/s3/d.{EXT}", "t/e.{EXT}"}},
      {"-r finding nothing anywhere",
       {"-r", "*.XYZ"},
       {"a.GLT=capture", "sub/", "sub/b.GLT"},
       nothing,
       {"No file matches {}/*.XYZ."},
       1},
      {"-r -t making the folders",
       {"-r", "-t", "out", "caps"},
       {"caps/", "caps/a.GLT=capture", "caps/sub/", "caps/sub/deeper/",
        "caps/sub/deeper/b.GLT=capture", "caps/empty/", "out/"},
       fixed(plus(converts("caps/a.GLT", "out/caps/a.{EXT}"),
                  converts("caps/sub/deeper/b.GLT", "out/caps/sub/deeper/b.{EXT}"))),
       {},
       0,
       {"out/caps/", "out/caps/a.{EXT}", "out/caps/sub/", "out/caps/sub/deeper/",
        "out/caps/sub/deeper/b.{EXT}"}},
      // As cp -r: each folder argument keeps its name under the target.
      {"-r -t over two folder arguments",
       {"-r", "-t", "out", "shots/a", "shots/b/"},
       {"shots/", "shots/a/", "shots/a/x.GLT=capture", "shots/a/sub/", "shots/a/sub/y.GLT=capture",
        "shots/b/", "shots/b/x.GLT=capture", "out/"},
       fixed(plus(plus(converts("shots/a/x.GLT", "out/a/x.{EXT}"),
                       converts("shots/a/sub/y.GLT", "out/a/sub/y.{EXT}")),
                  converts("shots/b/x.GLT", "out/b/x.{EXT}"))),
       {},
       0,
       {"out/a/", "out/a/x.{EXT}", "out/a/sub/", "out/a/sub/y.{EXT}", "out/b/", "out/b/x.{EXT}"}},
      {"-r -t over a wildcard: its matches directly in the target",
       {"-r", "-t", "out", "shots/*"},
       {"shots/", "shots/z.GLT=capture", "shots/a/", "shots/a/x.GLT=capture", "out/"},
       fixed(plus(converts("shots/z.GLT", "out/z.{EXT}"),
                  converts("shots/a/x.GLT", "out/a/x.{EXT}"))),
       {},
       0,
       {"out/z.{EXT}", "out/a/", "out/a/x.{EXT}"}},
      {"-r -t over .",
       {"-r", "-t", "{}/out", "."},
       {"z.GLT=capture", "a/", "a/x.GLT=capture", "out/"},
       fixed(plus(converts("z.GLT", "out/z.{EXT}"), converts("a/x.GLT", "out/a/x.{EXT}"))),
       {},
       0,
       {"out/z.{EXT}", "out/a/", "out/a/x.{EXT}"}},
      {"-r -t over ..",
       {"-r", "-t", "{}/out", "a/.."},
       {"z.GLT=capture", "a/", "out/"},
       // Windows resolves ".." on the text, POSIX systems leave it to the file system.
       fixed(converts(posix ? "a/../z.GLT" : "z.GLT", "out/z.{EXT}")),
       {},
       0,
       {"out/z.{EXT}"}},
      {"-t over a folder argument without -r",
       {"-t", "out", "shots/a"},
       {"shots/", "shots/a/", "shots/a/x.GLT=capture", "out/"},
       fixed(converts("shots/a/x.GLT", "out/x.{EXT}")),
       {},
       0,
       {"out/x.{EXT}"}},
      {"-r -t makes no folder for refused captures",
       {"-r", "-t", "out", "caps"},
       {"caps/", "caps/sub/", "caps/sub/b.GLT", "caps/c.GLT=capture", "out/"},
       fixed(plus(converts("caps/c.GLT", "out/caps/c.{EXT}"),
                  {"{}/caps/sub/b.GLT is not a Glimmet .GLT file !"})),
       {},
       1,
       {"out/caps/", "out/caps/c.{EXT}"}},
      {"--info -r -t makes no folder",
       {"--info", "-r", "-t", "out", "caps"},
       {"caps/", "caps/sub/", "caps/sub/a.GLT=capture", "out/"},
       fixed({"{}/caps/sub/a.GLT: 320x204, chained, version 1.0, 256 colours used"}),
       {},
       0},
      {"-r -t failing to make a folder",
       {"-r", "-t", "out", "caps/*"},
       {"caps/", "caps/sub/", "caps/sub/b.GLT=capture", "caps/sub/c.GLT=capture", "out/",
        "out/sub"},
       fixed({"Converting {}/caps/sub/b.GLT", "to {}/out/sub/b.{EXT}",
              "Could not write {}/out/sub/b.{EXT}", "Converting {}/caps/sub/c.GLT",
              "to {}/out/sub/c.{EXT}", "Could not write {}/out/sub/c.{EXT}"}),
       {},
       1},

      {"-r -t with a mirrored folder's name taken by a file, over a truncated capture",
       {"-r", "-t", "out", "caps"},
       {"caps/", "caps/sub/", "caps/sub/t.GLT=truncated", "out/", "out/caps/", "out/caps/sub"},
       fixed({"Converting {}/caps/sub/t.GLT", "to {}/out/caps/sub/t.{EXT}",
              "Warning: the file {}/caps/sub/t.GLT is truncated; the missing part is shown in "
              "colour 0.",
              "Could not write {}/out/caps/sub/t.{EXT}"}),
       {},
       1},

      // Folders as arguments, and wildcards that offer none.
      {"a folder argument",
       {"caps"},
       {"caps/", "caps/a.GLT=capture", "caps/n.txt", "caps/s/"},
       fixed(converts("caps/a.GLT", "caps/a.{EXT}")),
       {},
       0,
       {"caps/a.{EXT}"}},
      {"a folder argument with its separator",
       {"caps/"},
       {"caps/", "caps/a.GLT=capture"},
       fixed(converts("caps/a.GLT", "caps/a.{EXT}")),
       {},
       0,
       {"caps/a.{EXT}"}},
      {"the current folder as an argument",
       {"."},
       {"a.GLT=capture", "n.txt"},
       fixed(converts("a.GLT", "a.{EXT}")),
       {},
       0,
       {"a.{EXT}"}},
      {"*.* offers no folders",
       {"*.*"},
       {"a.GLT=capture", "shots/", "s.d/"},
       fixed(converts("a.GLT", "a.{EXT}")),
       {},
       0,
       {"a.{EXT}"}},
      // The picture's extension in the capture's case.
      {"lower- and upper-case captures",
       {"*.*"},
       {"Y.GLT=capture", "w=capture", "x.glt=capture", "z.Glt=capture"},
       fixed(plus(plus(converts("Y.GLT", "Y.{EXT}"), converts("w", "w.{EXT}")),
                  plus(converts("x.glt", "x.{ext}"), converts("z.Glt", "z.{EXT}")))),
       {},
       0,
       {"Y.{EXT}", "w.{EXT}", "x.{ext}", "z.{EXT}"}},
      {"a capture at a lower-case picture's name",
       {"x.glt"},
       {"x.glt=capture", "x.{ext}=capture"},
       fixed({"Converting {}/x.glt", "to {}/x.{ext}",
              "The file {}/x.{ext} is a capture; it is not replaced."}),
       {},
       1},
      {"an earlier lower-case picture is replaced",
       {"x.glt"},
       {"x.glt=capture", "x.{ext}"},
       fixed(converts("x.glt", "x.{ext}")),
       {},
       0,
       {"x.{ext}"}},
      // Two names on POSIX systems; one on Windows, whose names ignore case.
      {"a lower- and an upper-case picture of one name",
       {"x.glt", "x."},
       {"x.glt=capture", "x=capture"},
       fixed(plus(converts("x.glt", "x.{ext}"),
                  posix ? converts("x", "x.{EXT}")
                        : Texts{"Converting {}/x", "to {}/x.{EXT}",
                                "The picture {}/x.{EXT} was made from another capture in this run; "
                                "it is not replaced."})),
       {},
       posix ? 0 : 1,
       posix ? Texts{"x.{ext}", "x.{EXT}"} : Texts{"x.{ext}"}},
      {"*.* and an earlier picture",
       {"*.*"},
       {"a.GLT=capture", "a.{EXT}", "shots/"},
       [=](const ProgramUnderTest& program) {
         // The picture's name sorts before the capture's: "a.BMP", "a.GIF" before "a.GLT", but
         // "a.PNG" after it.
         const Texts earlier = {"{}/a.{EXT} is not a Glimmet .GLT file !"};
         // The old picture a.{EXT} holds two bytes and is refused when "*.*" offers it, yet it may
         // be replaced by the picture of a.GLT. With glt2png the capture comes first, and a.PNG is
         // refused after it was written.
         const Texts capture = converts("a.GLT", "a.{EXT}");
         return &program == &png_program ? plus(capture, earlier) : plus(earlier, capture);
       },
       {},
       1,
       {"a.{EXT}"}},

      // -q: the lines of what went wrong, nothing else.
      {"-q over good and bad files",
       {"-q", "*"},
       {"a.GLT=capture", "b.GLT", "c.GLT=truncated", "d.GLT=unsupported", "e.GLT=capture"},
       [plus](const ProgramUnderTest& program) {
         // a.GLT and e.GLT convert without a line, though their pictures are made. c.GLT converts
         // too, but its warning brings its whole set of lines, the closing {done} included; d.GLT
         // is refused after its "to" line.
         return plus(
             {"{}/b.GLT is not a Glimmet .GLT file !", "Converting {}/c.GLT", "to {}/c.{EXT}",
              "Warning: the file {}/c.GLT is truncated; the missing part is shown in "
              "colour 0.",
              "{done}", "Converting {}/d.GLT", "to {}/d.{EXT}"},
             unsupported(program));
       },
       {},
       1,
       {"a.{EXT}", "c.{EXT}", "e.{EXT}"},
       false},
      {"-q with no match",
       {"--quiet", "nosuch"},
       {},
       nothing,
       {"No file matches {}/nosuch.GLT."},
       1,
       {},
       false},

      // --info: a line per capture, nothing written.
      {"--info over every layout",
       {"--info", "*"},
       {"a.GLT=capture", "b.GLT=unchained", "c.GLT=text", "d.GLT=truncated", "e.GLT=version 0.1"},
       fixed({"{}/a.GLT: 320x204, chained, version 1.0, 256 colours used",
              "{}/b.GLT: 320x819, unchained, version 1.0, 1 colour used",
              "{}/c.GLT: 320x819, unchained (text mode), version 1.0, 4 colours used",
              "{}/d.GLT: 320x204, chained, version 1.0, 2 colours used, truncated",
              "{}/e.GLT: 320x204, chained, version 0.1, 256 colours used"}),
       {},
       0},
      {"--info over refused files",
       {"--info", "*", "-r"},
       {"a.GLT=capture", "f.GLT", "n.GLT=newer", "sub/", "sub/u.GLT=unsupported", "sub/w.GLT"},
       [](const ProgramUnderTest& program) {
         // Descriptions and refusals stand in one list in the order of the walk, the subfolder
         // last. Of a refusal with two lines, as glt2gif's for an unsupported layout, the first
         // alone is given.
         return Texts{
             "{}/a.GLT: 320x204, chained, version 1.0, 256 colours used",
             info_refused("f.GLT", "{}/f.GLT is not a Glimmet .GLT file !"),
             info_refused("n.GLT",
                          "The file {}/n.GLT was created using a newer version of Glimmet"),
             info_refused("sub/u.GLT", unsupported(program)[0]),
             info_refused("sub/w.GLT", "{}/sub/w.GLT is not a Glimmet .GLT file !")};
       },
       {},
       1},
      {"--info counts the colours of the last row",
       {"--info", "l"},
       {"l.GLT=last row other"},
       fixed({"{}/l.GLT: 320x204, chained, version 1.0, 2 colours used"}),
       {},
       0},
      {"--info: a refusal is not cleared by a later capture",
       {"--info", "f", "a"},
       {"a.GLT=capture", "f.GLT"},
       fixed({info_refused("f.GLT", "{}/f.GLT is not a Glimmet .GLT file !"),
              "{}/a.GLT: 320x204, chained, version 1.0, 256 colours used"}),
       {},
       1},
      {"--info -q",
       {"-q", "--info", "a"},
       {"a.GLT=capture"},
       fixed({"{}/a.GLT: 320x204, chained, version 1.0, 256 colours used"}),
       {},
       0,
       {},
       false},
  };
  if (posix) {
    // A link to a folder inside the walk is not entered; one to a file is a file; the argument's
    // folder is entered even through a link.
    const Texts linked = {"s1/",
                          "s1/b.GLT=capture",
                          "s1/z.GLT->b.GLT",
                          "s1/s2/",
                          "s1/s2/c.GLT=capture",
                          "s1/s2/loop->..",
                          "s1/s2/out->../../t",
                          "t/",
                          "t/e.GLT=capture",
                          "to_s1->s1"};
    // s1/z.GLT is a link to a file and gets a picture of its own beside that of b.GLT, from the
    // same capture. `loop` leads back up and `out` leads to t: were they entered, the walk would
    // go round in circles or also convert t/e.GLT.
    rows.push_back(
        {"-r with a link loop and links to a file and out of the tree",
         {"-r", "s1"},
         linked,
         fixed(plus(plus(converts("s1/b.GLT", "s1/b.{EXT}"), converts("s1/z.GLT", "s1/z.{EXT}")),
                    converts("s1/s2/c.GLT", "s1/s2/c.{EXT}"))),
         {},
         0,
         {"s1/b.{EXT}", "s1/z.{EXT}", "s1/s2/c.{EXT}"}});
    // The lines name the files by way of the link, to_s1/b.GLT, while the tree lists the pictures
    // in s1, where they really lie. Without -r the folder s1/s2 is left out.
    rows.push_back({"a link to a folder stands for the captures in it",
                    {"to_s1"},
                    linked,
                    fixed(plus(converts("to_s1/b.GLT", "to_s1/b.{EXT}"),
                               converts("to_s1/z.GLT", "to_s1/z.{EXT}"))),
                    {},
                    0,
                    {"s1/b.{EXT}", "s1/z.{EXT}"}});
    // The link is a part of the argument's path and so is entered; the links to folders met below
    // it are still not.
    rows.push_back({"-r from a folder reached through a link",
                    {"-r", "to_s1/*.GLT"},
                    linked,
                    fixed(plus(plus(converts("to_s1/b.GLT", "to_s1/b.{EXT}"),
                                    converts("to_s1/z.GLT", "to_s1/z.{EXT}")),
                               converts("to_s1/s2/c.GLT", "to_s1/s2/c.{EXT}"))),
                    {},
                    0,
                    {"s1/b.{EXT}", "s1/z.{EXT}", "s1/s2/c.{EXT}"}});
    // ".." after a link leads to the parent of the link's target, as ls and the shell find it;
    // the lines keep the path as typed, which the system resolves to the very file.
    const Texts dotted = {"real/",       "real/REAL.GLT=capture", "real/sub/",
                          "work/",       "work/WORK.GLT=capture", "work/link->../real/sub",
                          "work/A.{EXT}"};
    // work/link leads to real/sub, so work/link/.. is real and "*" finds REAL.GLT. Crossing out
    // "link/.." in the text would give work and convert WORK.GLT instead.
    rows.push_back({"\"..\" after a linked folder is that of the link's target",
                    {"work/link/../*"},
                    dotted,
                    fixed(converts("work/link/../REAL.GLT", "work/link/../REAL.{EXT}")),
                    {},
                    0,
                    {"real/REAL.{EXT}"}});
    rows.push_back({"a name after a linked folder's \"..\"",
                    {"work/link/../REAL"},
                    dotted,
                    fixed(converts("work/link/../REAL.GLT", "work/link/../REAL.{EXT}")),
                    {},
                    0,
                    {"real/REAL.{EXT}"}});
    // work/x does not exist, and the file system does not go through a missing folder. Shortened
    // as text, the path would be work/WORK and would match.
    rows.push_back({"a missing folder before \"..\" is no match",
                    {"work/x/../WORK"},
                    dotted,
                    nothing,
                    {"No file matches {}/work/x/../WORK.GLT."},
                    1});
    // Each message closes with a full stop: the first name is "." and then the stop, the second is
    // empty and has .GLT added before the stop. A capture is a file, so a path that goes on after
    // it leads nowhere.
    rows.push_back(
        {"a capture's name followed by /. or / is no folder",
         {"work/WORK.GLT/.", "work/WORK.GLT/"},
         dotted,
         nothing,
         {"No file matches {}/work/WORK.GLT/..", "No file matches {}/work/WORK.GLT/.GLT."},
         1});
    // work/link/../../work goes by way of real/sub to real, then to the test's folder and back
    // into work, so the wildcard finds WORK.GLT again. The first spelling is the one in the lines.
    rows.push_back({"one path by two spellings is converted once",
                    {"work/WORK", "work/link/../../work/*"},
                    dotted,
                    fixed(converts("work/WORK.GLT", "work/WORK.{EXT}")),
                    {},
                    0,
                    {"work/WORK.{EXT}"}});
  }
  return rows;
}

// "-" reads the capture from standard input and writes its picture to standard output, byte for
// byte the file a plain run makes; every line then goes to standard error, and none names a
// file: standard input is "-". "-o -" puts a named capture's picture there.
TEST(Batch, PipesCarryThePictureAndTheLinesGoToStandardError) {
  const Bytes capture = standard_capture();
  Bytes truncated = capture;
  truncated.resize(100000);
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::optional<Bytes> input;
    std::vector<std::string> err;  // after the banner, where there is one
    int status;
    // False also for the capture cut short, whose picture is another one and is chosen below by
    // the input's size.
    bool picture;  // on standard output
    bool banner = true;
  } cases[] = {
      {"- as the name", {"-"}, capture, {"Converting -", "to -", "{progress}"}, 0, true},
      {"- quiet", {"-q", "-"}, capture, {}, 0, true, false},
      {"- twice is one capture",
       {"-", "-"},
       capture,
       {"Converting -", "to -", "{progress}"},
       0,
       true},
      {"-o - and a file",
       {"-o", "-", "a"},
       std::nullopt,
       {"Converting {}/a.GLT", "to -", "{progress}"},
       0,
       true},
      {"- and -o -", {"--output=-", "-"}, capture, {"Converting -", "to -", "{progress}"}, 0, true},
      {"- that is no capture",
       {"-"},
       Bytes{'h', 'i'},
       {"- is not a Glimmet .GLT file !"},
       1,
       false},
      {"- quiet and no capture",
       {"-q", "-"},
       Bytes{'h', 'i'},
       {"- is not a Glimmet .GLT file !"},
       1,
       false,
       false},
      {"- empty", {"-"}, Bytes{}, {"- is not a Glimmet .GLT file !"}, 1, false},
      {"- cut short, quiet",
       {"-q", "-"},
       truncated,
       {"Converting -", "to -",
        "Warning: the file - is truncated; the missing part is shown in colour 0.", "{done}"},
       0,
       false,
       false},
  };
  for (const ProgramUnderTest* program : all_programs) {
    // Both pictures are made by plain runs with named files before the cases, so the test compares
    // the way through the pipes with the way through files.
    const Bytes picture = standard_picture(*program);
    TempFolder cut;  // the picture a plain run makes of the capture cut short
    cut.write("C.GLT", truncated);
    run_program(program->path, {"C"}, cut.path());
    const Bytes cut_picture = cut.read(std::string("C.") + program->extension);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.label);
      TempFolder folder;
      folder.write("a.GLT", capture);
      RunOptions options;
      if (c.input) options.input = std::string(c.input->begin(), c.input->end());
      const RunResult run = run_program(program->path, c.arguments, folder.path(), options);
      EXPECT_EQ(run.status, c.status);
      // The banner has moved to standard error with the other lines. by_stream is not used here,
      // because standard output holds the picture and nothing else.
      EXPECT_EQ(run.err,
                (c.banner ? banner(*program) : "") + console_text(c.err, folder.path(), *program));
      // The shortened capture is told from the other inputs by its length, 100 000 bytes; a case
      // that expects neither picture must leave standard output empty.
      const bool cut_short = c.input && c.input->size() == truncated.size();
      const Bytes expected = c.picture ? picture : cut_short ? cut_picture : Bytes{};
      // Compared inside EXPECT_TRUE, so that a failure prints the length and not a whole picture
      // as numbers.
      EXPECT_TRUE(Bytes(run.out.begin(), run.out.end()) == expected)
          << run.out.size() << " bytes on standard output";
      EXPECT_EQ(folder.names(), (std::set<std::string>{"a.GLT"})) << "no file made";
    }
  }
}

// The locale changes nothing: names outside ASCII are matched, shown and written alike with LANG
// unset, C, C.UTF-8 or any UTF-8 locale.
TEST(Batch, AnyLocaleGivesTheSameRun) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows programs take no locale from the environment; this suite runs "
                  "under wine without LANG in scripts/test";
#else
  // Arguments for env: -u removes a variable, NAME=VALUE sets one. LC_ALL outranks LANG, which is
  // why it is removed where LANG is set.
  const std::vector<std::vector<std::string> > locales = {
      {"-u", "LANG", "-u", "LC_ALL", "-u", "LC_CTYPE"},
      {"-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C"},
      {"-u", "LC_ALL", "LANG=C.UTF-8"},
      {"LC_ALL=C"},
      {"LC_ALL=C.UTF-8"}};
  for (const ProgramUnderTest* program : all_programs) {
    std::optional<RunResult> first;
    for (const std::vector<std::string>& locale : locales) {
      SCOPED_TRACE(std::string(program->label) + ": " + locale.back());
      TempFolder folder;
      folder.write("café.glt", standard_capture());
      folder.write("ÉCRAN.GLT", standard_capture());
      folder.write("ß.GLT", {'h', 'i'});
      std::vector<std::string> arguments = locale;
      // The names test what a locale could change: "CAF?" needs é to count as one character,
      // "écran" needs É and é to match, "*ß*" leads to a refusal that shows the letter, and
      // "nosuch" to a line about no match. The last two make the status 1.
      arguments.insert(arguments.end(), {program->path, "-r", "CAF?", "écran", "*ß*", "nosuch"});
      RunResult run = run_program("/usr/bin/env", arguments, folder.path());
      for (std::string* text : {&run.out, &run.err}) {  // the folder's name differs from run to run
        for (std::size_t at; (at = text->find(folder.path())) != std::string::npos;)
          text->replace(at, folder.path().size(), "{}");
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(folder.names(),
                (std::set<std::string>{"café.glt", "ÉCRAN.GLT", "ß.GLT",
                                       std::string("café.") + lower(*program),
                                       std::string("ÉCRAN.") + program->extension}));
      // The first run is checked against fixed text as well, since runs that were all wrong in the
      // same way would still agree with each other.
      if (!first) {
        first = run;
        EXPECT_NE(run.out.find("to {}/café." + lower(*program)), std::string::npos) << run.out;
        EXPECT_EQ(run.err, lines({"{}/ß.GLT is not a Glimmet .GLT file !",
                                  "No file matches {}/nosuch.GLT."}));
      } else {
        EXPECT_EQ(run.out, first->out);
        EXPECT_EQ(run.err, first->err);
      }
    }
  }
#endif
}

// On a terminal the programs look as they always have: both streams on one terminal show the lines
// in their order, the progress with its percentages, every line ended as the terminal ends it.
TEST(Batch, OnATerminalTheBytesAreTodays) {
#ifdef _WIN32
  GTEST_SKIP() << "the tests give the Windows programs no console; the POSIX run tests this";
#else
  for (const ProgramUnderTest* program : all_programs) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(program->label) + (quiet ? " -q" : ""));
      TempFolder folder;
      make_tree(folder, {"a.GLT=capture", "b.GLT", "c.GLT=truncated"}, *program);
      RunOptions options;
      // With both streams on one terminal the test receives everything as `out`, in the order
      // written, and `err` stays empty.
      options.output_terminal = options.error_on_terminal = true;
      const RunResult run =
          run_program(program->path,
                      quiet ? std::vector<std::string>{"-q", "*"} : std::vector<std::string>{"*"},
                      folder.path(), options);
      EXPECT_EQ(run.status, 1);
      // 204 is the number of rows in the picture, by which the progress is counted; glt2bmp shows
      // none.
      const std::string progress = program->compresses ? compression_progress(204) : "";
      // A quiet run shows the end of the progress alone, without percentages. The carriage return
      // is there because a terminal puts one before each line feed; on_terminal does the same for
      // the other texts.
      const std::string quiet_progress = program->compresses ? "Compressing : Done.\r\n" : "";
      const std::string c_lines =
          on_terminal(console_text({"Converting {}/c.GLT", "to {}/c.{EXT}",
                                    "Warning: the file {}/c.GLT is truncated; the missing part "
                                    "is shown in colour 0."},
                                   folder.path(), *program));
      const std::string b_line = on_terminal(
          console_text({"{}/b.GLT is not a Glimmet .GLT file !"}, folder.path(), *program));
      if (quiet) {
        EXPECT_EQ(run.out, b_line + c_lines + quiet_progress);
      } else {
        // The lines of a.GLT and its progress stand before the refusal of b.GLT, though the two go
        // to different streams.
        EXPECT_EQ(run.out, on_terminal(banner(*program) +
                                       console_text({"Converting {}/a.GLT", "to {}/a.{EXT}"},
                                                    folder.path(), *program)) +
                               progress + b_line + c_lines + progress);
      }
      EXPECT_EQ(run.err, "");
    }
  }
#endif
}

// --info reads standard input as well, and says what it holds on standard output.
TEST(Batch, InfoReadsStandardInput) {
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    RunOptions options;
    const Bytes capture = standard_capture();
    options.input = std::string(capture.begin(), capture.end());
    // The folder is empty, so what is described can have come from standard input alone. The name
    // in the line is "-", with the same figures that a named standard capture gives.
    const RunResult run = run_program(program->path, {"--info", "-"}, folder.path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              banner(*program) + lines({"-: 320x204, chained, version 1.0, 256 colours used"}));
    EXPECT_EQ(run.err, "");
  }
}

// A picture is never written to a terminal: the run stops before reading anything, as gzip does.
TEST(Batch, NoPictureToATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "the tests give the Windows programs no console; the POSIX run tests this";
#else
  for (const ProgramUnderTest* program : all_programs) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-"}, std::vector<std::string>{"-o", "-", "a"}}) {
      TempFolder folder;
      folder.write("a.GLT", standard_capture());
      RunOptions options;
      // Standard output alone is a terminal here, so the banner and the message arrive apart from
      // it in `err`.
      options.output_terminal = true;
      // These bytes are no capture. Had the program read them, it would have called "-" no Glimmet
      // file and ended with 1; status 2 and the single message show that the terminal was noticed
      // first.
      options.input = std::string(1000, 'x');
      const RunResult run = run_program(program->path, arguments, folder.path(), options);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err,
                banner(*program) + lines({"The picture would go to a terminal; redirect standard "
                                          "output or use -o FILE."}));
      EXPECT_EQ(folder.names(), (std::set<std::string>{"a.GLT"}));
    }
  }
#endif
}

TEST(Batch, CommandLines) {
  for (const ProgramUnderTest* program : all_programs) {
    for (const CommandLine& row : command_lines()) {
      SCOPED_TRACE(std::string(program->label) + ": " + row.label);
      TempFolder folder;
      make_tree(folder, row.files, *program);
      // Taken before the run, then completed with the entries made, so the comparison at the end
      // covers what was there before, too.
      std::map<std::string, std::string> expected_tree = tree_of(folder.path());
      std::vector<std::string> arguments;
      for (const std::string& argument : row.arguments) {
        // Fills in the folder for "{}/" and the extension; a relative argument is read from the
        // folder in which the program starts.
        arguments.push_back(on_system(argument, folder.path(), *program));
      }
      const RunResult run = run_program(program->path, arguments, folder.path());
      EXPECT_EQ(run.status, row.status);
      const bool info =
          std::find(row.arguments.begin(), row.arguments.end(), "--info") != row.arguments.end();
      // A row without a banner is a quiet run, whose lines all go to standard error, unless it is
      // an --info run, whose lines are what was asked for.
      Streams streams = by_stream(row.out(*program), !row.banner && !info);
      // The row's own error lines are expected after the refusals sorted out of `out`.
      streams.err.insert(streams.err.end(), row.err.begin(), row.err.end());
      EXPECT_EQ(run.out, (row.banner ? banner(*program) : "") +
                             console_text(streams.out, folder.path(), *program));
      EXPECT_EQ(run.err, console_text(streams.err, folder.path(), *program));
      const std::map<std::string, std::string> tree = tree_of(folder.path());
      for (const std::string& made : row.made) {
        const std::string name = on_system(made, "", *program);
        const auto found = tree.find(name);
        if (found == tree.end()) {
          ADD_FAILURE() << name << " was not made";
          continue;
        }
        // A new entry must be a folder, if its name ends in a slash, or a regular file: a link in
        // a picture's place fails.
        EXPECT_TRUE(name.back() == '/' || found->second.compare(0, 5, "file ") == 0) << name;
        // The content found is taken over, so the last comparison does not judge the picture's
        // bytes, while an entry too many or a change to one not named in `made` still fails it.
        expected_tree[name] = found->second;
      }
      EXPECT_EQ(tree, expected_tree);
    }
  }
}

// A subfolder that cannot be listed is reported with its full path, and the walk goes on with the
// next; the run ends in 1.
// A folder that may be entered but not listed (mode 0733, a drop box): a name given in full is
// opened directly and converts; a wildcard there has nothing to match, which is said of the
// folder; a name that is not there matches nothing.
TEST(Batch, AFolderThatCannotBeListedStillLeadsToANameGivenInFull) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every folder to its one user; the Linux run tests this";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as user 65534";
  struct Case {
    const char* argument;
    std::vector<std::string> out, err;
    int status;
    const char* picture;  // nullptr: none made
  } cases[] = {
      {"drop/X",
       {"Converting {}/drop/X.GLT", "to {}/drop/X.{EXT}", "{progress}"},
       {},
       0,
       "drop/X.{EXT}"},
      {"drop/*", {"Could'nt open {}/drop"}, {}, 1, nullptr},
      {"drop/X?", {"Could'nt open {}/drop"}, {}, 1, nullptr},
      {"drop/Y", {}, {"No file matches {}/drop/Y.GLT."}, 1, nullptr},
      {"drop/SHOT.",
       {"Converting {}/drop/SHOT", "to {}/drop/SHOT.{EXT}", "{progress}"},
       {},
       0,
       "drop/SHOT.{EXT}"},
      {"drop/SUB", {}, {"No file matches {}/drop/SUB.GLT."}, 1, nullptr},
  };
  for (const ProgramUnderTest* program : all_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->label) + ": " + c.argument);
      TempFolder folder;
      make_tree(folder, {"drop/", "drop/X.GLT=capture", "drop/SHOT=capture", "drop/SUB.GLT/"},
                *program);
      // User 65534 must pass through the test's folder to reach drop. Mode 0733 then lets that
      // user enter drop and write a picture there, but not read its names.
      std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
      ::chmod((folder / "drop").c_str(), 0733);
      RunOptions options;
      options.as_nobody = true;  // root lists every folder; an ordinary user does not
      const RunResult run = run_program(program->path, {c.argument}, folder.path(), options);
      EXPECT_EQ(run.status, c.status);
      Streams streams = by_stream(c.out);
      streams.err.insert(streams.err.end(), c.err.begin(), c.err.end());
      EXPECT_EQ(run.out, banner(*program) + console_text(streams.out, folder.path(), *program));
      EXPECT_EQ(run.err, console_text(streams.err, folder.path(), *program));
      // Looks for both possible pictures by name, so that a case is also checked for not making
      // the other one.
      for (const char* picture : {"drop/X.{EXT}", "drop/SHOT.{EXT}"}) {
        const bool made = c.picture != nullptr && std::string_view(c.picture) == picture;
        EXPECT_EQ(std::filesystem::exists(folder / on_system(picture, "", *program)), made);
      }
    }
  }
#endif
}

TEST(Batch, RecursiveWalkReportsAnUnreadableFolderAndGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "wine grants every folder to its one user; the Linux run tests this";
#else
  for (const ProgramUnderTest* program : all_programs) {
    TempFolder folder;
    // Among the subfolders locked comes before z, so z/b.GLT is converted just if the walk goes on
    // past the failure.
    make_tree(folder, {"a.GLT=capture", "locked/", "locked/x.GLT=capture", "z/", "z/b.GLT=capture"},
              *program);
    // The empty name is the test's folder itself. Both need write permission for the other user,
    // because the pictures are made beside the captures.
    for (const char* writable : {"", "z"}) {
      std::filesystem::permissions(folder / writable, std::filesystem::perms::all);
    }
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::none);
    RunOptions options;
    options.as_nobody = true;  // root lists every folder; an ordinary user does not
    const RunResult run = run_program(program->path, {"-r", "*"}, folder.path(), options);
    // Given back before the checks, so that the folder can be emptied and removed when the test
    // leaves it.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    // x.GLT in the locked folder has no line of its own, as its name cannot be known without a
    // listing.
    const Streams streams =
        by_stream({"Converting {}/a.GLT", "to {}/a.{EXT}", "{progress}", "Could'nt open {}/locked",
                   "Converting {}/z/b.GLT", "to {}/z/b.{EXT}", "{progress}"});
    EXPECT_EQ(run.out, banner(*program) + console_text(streams.out, folder.path(), *program));
    EXPECT_EQ(run.err, console_text(streams.err, folder.path(), *program));
  }
#endif
}

// What a conversion holds is given back before the next: a batch of 200 captures holds no more
// memory at its peak than one of 20 (a ratio of the two runs, side by side).
TEST(Batch, MemoryDoesNotGrowWithTheNumberOfCaptures) {
#ifdef _WIN32
  GTEST_SKIP() << "the peak memory of a child is read from its rusage, which Windows lacks";
#else
  const Bytes capture = standard_capture();
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    long peak[2] = {};
    for (const unsigned count : {20u, 200u}) {
      TempFolder folder;
      // Numbers from 1000 on give names of one length in both runs, C1199.GLT being the last of
      // the longer one.
      for (unsigned i = 0; i < count; ++i)
        folder.write(std::string("C").append(std::to_string(1000 + i)).append(".GLT"), capture);
      RunOptions options;
      // AddressSanitizer, in the builds that have it, would hold freed memory back for a while.
      options.environment = {{"ASAN_OPTIONS", "quarantine_size_mb=0"}};
      const RunResult run = run_program(program->path, {"-q", "*"}, folder.path(), options);
      // ASSERT, since the peak of a run that failed would tell nothing and the comparison below
      // would mislead.
      ASSERT_EQ(run.status, 0) << count << " captures";
      ASSERT_EQ(folder.names().size(), 2 * count);
      peak[count == 200] = run.peak_memory_kb;
    }
    ASSERT_GT(peak[0], 0);
    // Ten times the captures must stay below one and a half times the peak, which leaves room for
    // the longer list of names and for variation between runs, but not for memory kept from each
    // conversion.
    EXPECT_LT(double(peak[1]) / double(peak[0]), 1.5)
        << "peak " << peak[0] << " KB for 20 captures, " << peak[1] << " KB for 200";
  }
#endif
}

// --smallest is glt2png's own: carried to its conversion there, an unknown option elsewhere.
TEST(Batch, SmallestIsAnOptionOfGlt2pngAlone) {
  for (const ProgramUnderTest* program : all_programs) {
    SCOPED_TRACE(program->label);
    TempFolder folder;
    folder.write("A.GLT", standard_capture());
    const RunResult run = run_program(program->path, {"--smallest", "A"}, folder.path());
    // The option with a value is tried in the same folder, after the name. It is an error in each
    // program, but for different reasons: glt2png knows the option and refuses the value, the
    // others do not know it.
    const RunResult valued = run_program(program->path, {"A", "--smallest=yes"}, folder.path());
    if (program == &png_program) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, banner(*program) +
                             console_text({"Converting {}/A.GLT", "to {}/A.{EXT}", "{progress}"},
                                          folder.path(), *program));
      EXPECT_EQ(valued.err, lines({"Option --smallest takes no value; see glt2png --help"}));
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, banner(*program));
      EXPECT_EQ(run.err, console_text({"Unknown option --smallest; see {name} --help"},
                                      folder.path(), *program));
      EXPECT_EQ(valued.err, console_text({"Unknown option --smallest; see {name} --help"},
                                         folder.path(), *program));
    }
    EXPECT_EQ(valued.status, 2);
  }
}

// A caller may start a program with no argument vector at all (execve with argc == 0): that is no
// argument, so the same banner, syntax text and status as a run without any argument. Linux
// since 5.18 hands such a program an empty name instead, so the platform's reading of the arguments
// is checked on its own as well.
TEST(Batch, AnEmptyArgumentVectorShowsTheSyntax) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program always gets its command line, whose first word is its name";
#else
  // An argument vector with nothing but its closing null pointer: what a program gets that is
  // started with argc 0.
  char* no_arguments[] = {nullptr};
  EXPECT_TRUE(platform::arguments(0, no_arguments).empty());
  TempFolder folder;
  folder.write("A.GLT", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    RunOptions options;
    // The "A" given below must then not reach the program. If it did, A.GLT would be converted and
    // the last check would fail.
    options.no_argument_vector = true;
    const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
    EXPECT_EQ(run.status, 2);
    // Compared with a real run without arguments rather than with fixed text, so the two must stay
    // the same when the syntax text changes.
    EXPECT_EQ(run.out, run_program(program->path, {}, folder.path()).out) << program->label;
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"})) << "nothing converted";
#endif
}

}  // namespace
