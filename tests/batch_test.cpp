// The batch as a user meets it: banner, syntax text, the wildcard walk and every refusal, for
// every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "platform/process.hpp"
#include "tests/support/folder_entries.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/capture_builder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

Bytes standard_capture() {
  fixture::CaptureImage image(fixture::chained_mode, 40);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x ^ y); });
  for (unsigned i = 0; i < 256; ++i) image.set_colour(i, i % 64, (i / 4) % 64, 63 - i % 64);
  return image.file_bytes();
}

TEST(Batch, WithoutExactlyOneArgumentShowsTheSyntax) {
  TempFolder folder;
  for (const ProgramUnderTest* program : all_programs) {
    const std::string syntax = lines({
        std::string("Syntax : ") + program->label + " <Source>",
        " <Source> :  Wildcard of GLT files (extension not needed)",
        "",
        program->will_create,
    });
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
      const RunResult run = run_program(program->path, arguments, folder.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, banner(*program) + syntax) << program->label;
    }
  }
}

TEST(Batch, NoMatchPrintsTheBannerOnly) {
  TempFolder folder;
  folder.write("note.txt", {1});
  for (const ProgramUnderTest* program : all_programs) {
    for (const char* mask : {"*.GLT", "*", "missing/*"}) {
      const RunResult run = run_program(program->path, {mask}, folder.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, banner(*program)) << mask;
    }
  }
}

// One command line per row, run in a folder holding `files` (two bytes each, so every one that is
// offered says it is not a capture): the console lines after the banner and those on standard
// error, with {} for the folder and {name} for the program's name as typed. Nothing is written.
struct CommandLine {
  const char* label;
  std::vector<std::string> arguments;
  std::vector<std::string> files;
  std::function<std::vector<std::string>(const ProgramUnderTest&)> out;
  std::vector<std::string> err;
};

std::vector<std::string> syntax_text(const ProgramUnderTest& program) {
  return {std::string("Syntax : ") + program.label + " <Source>",
          " <Source> :  Wildcard of GLT files (extension not needed)", "", program.will_create};
}

std::vector<std::string> nothing(const ProgramUnderTest&) {
  return {};
}

std::function<std::vector<std::string>(const ProgramUnderTest&)> fixed(
    std::vector<std::string> texts) {
  return [texts](const ProgramUnderTest&) { return texts; };
}

#ifdef _WIN32
const bool posix = false;
#else
const bool posix = true;
#endif

std::vector<CommandLine> command_lines() {
  using Texts = std::vector<std::string>;
  const Texts quote = posix ? Texts{"Quote the wildcard, as in: {name} '*.GLT'"} : Texts{};
  const Texts shots = {"shot", "shot.glt", "SHOT2", "a.b"};
  const Texts not_captures = {"{}/SHOT2 is not a Glimmet .GLT file !",
                              "{}/shot is not a Glimmet .GLT file !"};
  return {
      {"no argument", {}, {}, syntax_text, {}},
      {"--help", {"--help"}, {}, syntax_text, {}},
      {"-h", {"-h"}, {}, syntax_text, {}},
      {"/?",
       {"/?"},
       {},
       posix ? nothing : syntax_text,
       posix ? Texts{"No file matches /?.GLT."} : Texts{}},  // a path on POSIX
      {"--version", {"--version"}, {}, nothing, {}},
      {"two arguments", {"a.GLT", "b.GLT"}, {"a.GLT", "b.GLT"}, syntax_text, quote},
      {"three arguments", {"a", "b", "c"}, {}, syntax_text, quote},
      {"--help and more", {"--help", "a"}, {}, syntax_text, quote},
      {"no such name", {"nosuch"}, {"note.txt"}, nothing, {"No file matches {}/nosuch.GLT."}},
      {"no such folder", {"nosuchdir/*"}, {}, nothing, {"No file matches {}/nosuchdir/*.GLT."}},
      {"empty argument", {""}, {}, nothing, {"No file matches {}/.GLT."}},
      {"a folder's name", {"sub/"}, {"sub/"}, nothing, {"No file matches {}/sub/.GLT."}},
      {"no capture", {"*.GLT"}, {"note.txt"}, nothing, {"No file matches {}/*.GLT."}},
      {"name without extension",
       {"shot."},
       shots,
       fixed({"{}/shot is not a Glimmet .GLT file !"}),
       {}},
      {"in either case", {"SHOT."}, shots, fixed({"{}/shot is not a Glimmet .GLT file !"}), {}},
      {"every name without extension",
       {"*."},
       shots,
       fixed({"Could'nt open {}/.", "Could'nt open {}/..", not_captures[0], not_captures[1]}),
       {}},
      {"with or without extension",
       {"shot.*"},
       shots,
       fixed({"{}/shot is not a Glimmet .GLT file !", "{}/shot.glt is not a Glimmet .GLT file !"}),
       {}},
      {"one character",
       {"caf?"},
       {"café.GLT"},
       fixed({"{}/café.GLT is not a Glimmet .GLT file !"}),
       {}},
      {"two bytes are one character",
       {"caf??"},
       {"café.GLT"},
       nothing,
       {"No file matches {}/caf??.GLT."}},
      {"a capital outside ASCII",
       {"CAFÉ"},
       {"café.GLT"},
       fixed({"{}/café.GLT is not a Glimmet .GLT file !"}),
       {}},
  };
}

// The folder's names written as the programs write them: {} and the separators of this system.
std::string on_system(std::string text, const std::string& folder,
                      const ProgramUnderTest& program) {
  std::string name = program.label;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at; (at = text.find("{name}")) != std::string::npos;) text.replace(at, 6, name);
  const std::size_t at = text.find("{}/");
  if (at == std::string::npos) return text;
  std::string path = text.substr(at + 3);
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return text.substr(0, at) + TempFolder::join(folder, path);
}

std::string console_text(const std::vector<std::string>& texts, const std::string& folder,
                         const ProgramUnderTest& program) {
  std::string out;
  for (const std::string& text : texts) out += on_system(text, folder, program) + "\r\n";
  return out;
}

TEST(Batch, CommandLines) {
  for (const ProgramUnderTest* program : all_programs) {
    for (const CommandLine& row : command_lines()) {
      SCOPED_TRACE(std::string(program->label) + ": " + row.label);
      TempFolder folder;
      for (const std::string& file : row.files) {
        if (file.back() == '/') {
          std::filesystem::create_directory(folder / file.substr(0, file.size() - 1));
        } else {
          folder.write(file, {'h', 'i'});
        }
      }
      const std::set<std::string> before = folder.names();
      const RunResult run = run_program(program->path, row.arguments, folder.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out,
                banner(*program) + console_text(row.out(*program), folder.path(), *program));
      EXPECT_EQ(run.err, console_text(row.err, folder.path(), *program));
      EXPECT_EQ(folder.names(), before);
    }
  }
}

TEST(Batch, NameWithoutExtensionConvertsOnlyThatCapture) {
  TempFolder folder;
  folder.write("shot", standard_capture());
  folder.write("shot.glt", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"shot."}, folder.path());
    EXPECT_EQ(run.status, 0);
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
  folder.write("caf\xE9.GLT", {'h', 'i'});  // Latin-1
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"caf?"}, folder.path());
    EXPECT_EQ(run.out,
              banner(*program) + lines({folder / "caf\xE9.GLT is not a Glimmet .GLT file !"}));
    EXPECT_EQ(run.err, "");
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
      std::filesystem::create_directory(gone);
      const RunResult run = run_program(
          "/bin/sh", {"-c", "rmdir \"$1\" && exec \"$0\" \"$2\"", program->path, gone, argument},
          gone);
      EXPECT_EQ(run.status, 0);
      const std::string after = argument == "A" ? "The current folder cannot be found."
                                                : folder / "A.GLT is not a Glimmet .GLT file !";
      EXPECT_EQ(run.out, banner(*program) + lines({after}));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"}));
    }
  }
}

TEST(Batch, FindsCapturesByMaskAndPassesFullNamesInOrder) {
  struct Case {
    std::string argument;
    std::vector<std::string> found;
  } cases[] = {
      {"shots/a", {"a.glt"}},  // default extension, letters alike in either case
      {"shots/*", {"B.GLT", "a.glt"}},
      {"shots/a.*", {"a.glt", "a.txt"}},  // no extension added
      {"./shots/../shots/B", {"B.GLT"}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "shots");
    folder.write("shots/B.GLT", standard_capture());
    folder.write("shots/a.glt", standard_capture());
    folder.write("shots/a.txt", {'h', 'i'});
    const std::string shots = folder / "shots";
    const RunResult run = run_program(bmp_program.path, {c.argument}, folder.path());
    std::string expected = banner(bmp_program);
    for (const std::string& name : c.found) {
      const std::string full = TempFolder::join(shots, name);
      if (name == "a.txt") {
        expected += lines({full + " is not a Glimmet .GLT file !"});
      } else {
        expected += lines({"Converting " + full, "to " + full.substr(0, full.size() - 3) + "BMP"});
      }
    }
    EXPECT_EQ(run.out, expected) << c.argument;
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

Bytes capture_with(std::function<void(Bytes&)> change) {
  Bytes bytes = standard_capture();
  change(bytes);
  return bytes;
}

Expect says(Lines texts) {
  return [texts](const ProgramUnderTest&) { return texts; };
}

Lines unsupported(const ProgramUnderTest& program) {
  if (&program != &gif_program) return {"This video mode is not (yet) supported !"};
  return {"GLT2GIF has encountered an unhandled VGA register combination.",
          "Please send the GLT-file to the author."};
}

// The two lines that name the capture and its picture, then `after`.
Expect opening(std::string file, Expect after = says({})) {
  return [file, after](const ProgramUnderTest& program) {
    Lines out = {"Converting {}/" + file,
                 "to {}/" + file.substr(0, file.rfind('.') + 1) + program.extension};
    for (const std::string& line : after(program)) out.push_back(line);
    return out;
  };
}

std::vector<BadInput> bad_inputs() {
  const Expect not_glimmet = says({"{}/X.GLT is not a Glimmet .GLT file !"});
  const Expect newer = [](const ProgramUnderTest& program) {
    return Lines{"The file {}/X.GLT was created using a newer version of Glimmet",
                 std::string("You should use the corresponding version of ") + program.label + "."};
  };
  auto version = [](unsigned v) {
    return [v] { return capture_with([v](Bytes& b) { b[2] = v & 0xFF, b[3] = v >> 8; }); };
  };
  auto cut = [](std::size_t size) {
    return [size] { return capture_with([size](Bytes& b) { b.resize(size); }); };
  };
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
      {"folder", "X.GLT", nullptr, says({"Could'nt open {}/X.GLT"}), false},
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

std::string with_folder(std::string text, const std::string& folder) {
  const std::string prefix = TempFolder::join(folder, "");
  for (std::size_t at; (at = text.find("{}/")) != std::string::npos;) text.replace(at, 3, prefix);
  return text;
}

TEST(Batch, ReportsEveryBadFileAndLosesNothing) {
  for (const ProgramUnderTest* program : all_programs) {
    for (const BadInput& row : bad_inputs()) {
      // The own-name rows apply to the program whose pictures have that extension.
      const bool own_name = std::string(row.label).rfind("own name", 0) == 0;
      if (own_name && row.file.substr(2) != program->extension) continue;
      SCOPED_TRACE(std::string(program->label) + ": " + row.label);
      TempFolder folder;
      Bytes original;
      if (row.bytes) {
        original = row.bytes();
        folder.write(row.file, original);
      } else {
        std::filesystem::create_directory(folder / row.file);
      }
      const RunResult run = run_program(program->path, {row.file}, folder.path());
      std::string expected = banner(*program);
      for (const std::string& line : row.expected(*program)) {
        expected += with_folder(line, folder.path()) + "\r\n";
      }
      EXPECT_EQ(run.status, 0);
      if (row.converts) {
        EXPECT_EQ(run.out.substr(0, expected.size()), expected);
      } else {
        EXPECT_EQ(run.out, expected);
      }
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
  std::filesystem::permissions(folder / "X.GLT", std::filesystem::perms::none);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);  // others may enter
  RunOptions options;
  options.as_nobody = true;  // root reads every file; an ordinary user does not
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"X"}, folder.path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner(*program) + lines({"Could'nt open " + folder / "X.GLT"}));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"X.GLT"}));
  }
}

TEST(Batch, OneBadFileDoesNotStopTheOthers) {
  TempFolder folder;
  folder.write("A.GLT", standard_capture());
  folder.write("B.GLT", {'N', 'O'});
  folder.write("C.GLT", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    const RunResult run = run_program(program->path, {"*"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(folder / "B.GLT is not a Glimmet .GLT file !\r\n"), std::string::npos);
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
  std::function<void(const TempFolder&)> make;
  std::string argument;
  Lines expected;
  std::vector<std::string> written;
};

std::string for_program(std::string text, const ProgramUnderTest& program) {
  for (std::size_t at; (at = text.find("{EXT}")) != std::string::npos;)
    text.replace(at, 5, program.extension);
  return text;
}

Bytes other_capture() {  // 256 wide, so that its picture differs from the standard one's
  fixture::CaptureImage image(fixture::chained_mode, 32);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x + y); });
  return image.file_bytes();
}

// The lines of a capture that converts, and of one refused after its "to" line.
Lines converts(const std::string& file, const std::string& picture) {
  return {"Converting {}/" + file, "to {}/" + picture, "{progress}"};
}
Lines refused(const std::string& file, const std::string& picture, const std::string& why) {
  return {"Converting {}/" + file, "to {}/" + picture, why};
}
Lines operator+(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The picture that the program makes of the standard capture.
Bytes standard_picture(const ProgramUnderTest& program) {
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
      try {
        row.make(folder);
      } catch (const std::exception& e) {
        std::cout << "[  SKIPPED ] row \"" << row.label << "\": " << e.what() << "\n";
        continue;
      }
      for (const std::string& name : folder.names()) {  // "{EXT}" in names and link targets
        const std::filesystem::path path = native_path(folder / name);
        const std::filesystem::path renamed = native_path(folder / for_program(name, *program));
        if (std::filesystem::is_symlink(path)) {
          const std::string target = std::filesystem::read_symlink(path).string();
          std::filesystem::remove(path);
          std::filesystem::create_symlink(for_program(target, *program), renamed);
        } else if (renamed != path) {
          std::filesystem::rename(path, renamed);
        }
      }
      Snapshot expected_entries = snapshot(folder);
      const RunResult run = run_bounded(program->path, row.argument, folder.path());
      std::string expected = banner(*program);
      for (const std::string& line : row.expected) {
        if (line == "{progress}") {
          if (program->compresses) expected += compression_progress(204);
          continue;
        }
        expected += with_folder(for_program(line, *program), folder.path()) + "\r\n";
      }
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, expected);
      for (const std::string& name : row.written) {
        expected_entries[for_program(name, *program)] =
            "file " + std::string(picture.begin(), picture.end());
      }
      const Snapshot entries = snapshot(folder);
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
    return [make](const TempFolder& folder) {
      make(folder / "X.GLT");
      folder.write("Y.GLT", standard_capture());
    };
  };
  auto link_to = [](std::string target) {
    return [target](const std::string& path) { std::filesystem::create_symlink(target, path); };
  };
  const Lines expected = Lines{"Could'nt open {}/X.GLT"} + converts("Y.GLT", "Y.{EXT}");
  const std::vector<std::string> written = {"Y.{EXT}"};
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
  std::vector<FolderRow> rows = {
      {"capture at the picture's name",  // B.glt sorts after every B.{EXT}
       captures({"B.glt", "B.{EXT}"}),
       "B.*",
       refused("B.{EXT}", "B.{EXT}",
               "The file {}/B.{EXT} would be overwritten by its own picture.") +
           refused("B.glt", "B.{EXT}", capture_there),
       {}},
      {"a file of one byte Q is no capture",
       [](const TempFolder& folder) {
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
      {"two captures, one picture name: shot and shot.glt",
       [](const TempFolder& folder) {
         folder.write("shot", standard_capture());
         folder.write("shot.glt", other_capture());
       },
       "shot.*",
       converts("shot", "shot.{EXT}") +
           refused("shot.glt", "shot.{EXT}", "The picture {}/shot.{EXT} " + made_before),
       {"shot.{EXT}"}},
#ifdef _WIN32
      // The two names are one file here: the pictures are told apart by identity, not by name.
      {"two spellings of one picture name",
       [](const TempFolder& folder) {
         folder.write("SHOT.glt", standard_capture());
         folder.write("shot", other_capture());
       },
       "shot.*",
       converts("SHOT.glt", "SHOT.{EXT}") +
           refused("shot", "shot.{EXT}", "The picture {}/shot.{EXT} " + made_before),
       {"SHOT.{EXT}"}},
#else
      {"two spellings of one picture name are two files here",
       [](const TempFolder& folder) {
         folder.write("SHOT.glt", standard_capture());
         folder.write("shot", standard_capture());
       },
       "shot.*",
       converts("SHOT.glt", "SHOT.{EXT}") + converts("shot", "shot.{EXT}"),
       {"SHOT.{EXT}", "shot.{EXT}"}},
      {"X.GLT and X.glt",
       [](const TempFolder& folder) {
         folder.write("X.GLT", standard_capture());
         folder.write("X.glt", other_capture());
       },
       "X",
       converts("X.GLT", "X.{EXT}") +
           refused("X.glt", "X.{EXT}", "The picture {}/X.{EXT} " + made_before),
       {"X.{EXT}"}},
      {"capture behind a link at the picture's name",
       [](const TempFolder& folder) {
         folder.write("B.GLT", standard_capture());
         folder.write("shot", standard_capture());
         std::filesystem::create_symlink("shot", folder / "B.{EXT}");
       },
       "B",
       refused("B.GLT", "B.{EXT}", capture_there),
       {}},
      {"a link to a picture made in this run",
       [](const TempFolder& folder) {
         folder.write("a.GLT", standard_capture());
         folder.write("b.GLT", other_capture());
         std::filesystem::create_symlink("a.{EXT}", folder / "b.{EXT}");  // not there yet
       },
       "*",
       converts("a.GLT", "a.{EXT}") +
           refused("b.GLT", "b.{EXT}", "The picture {}/b.{EXT} " + made_before),
       {"a.{EXT}"}},
      {"a FIFO at the picture's name",
       [](const TempFolder& folder) {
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
  auto named = [&rows](std::string stem, std::string extension, std::string argument = "*") {
    const std::string file = stem + extension;
    const std::string picture = stem + ".{EXT}";
    rows.push_back({std::to_string(file.size()) + "-byte name " + file.substr(0, 3) + "...",
                    captures({file}),
                    argument,
                    converts(file, picture),
                    {picture}});
  };
  for (const std::size_t length : {249u, 250u, 254u, 255u}) {
    named(std::string(length - 4, 'L'), ".GLT");
  }
  named(std::string(251, 'N'), "", "N*.*");  // no extension: the picture's name is 255 long
#ifndef _WIN32
  // 255 bytes of which 250 are two-byte characters (the Windows build counts UTF-16 units, and
  // wine's host file system bytes: there no legal name is as long)
  std::string accented = "A";
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
  named(accented, ".GLT");
#endif
  run_folder_rows(rows);
}

// Each control character of a name is shown as '?' in every line; the file is still read, and
// its picture written, under the name's own bytes.
TEST(Batch, ControlCharactersOfNamesAreShownAsQuestionMarks) {
  struct Case {
    const char* stem;
    const char* shown;
  } cases[] = {
      {"X\x7FY", "X?Y"},  // DEL
      {"X\xC2\x9B"
       "2J\xC2\x85\xC3\xA9",
       "X?2J?\xC3\xA9"},  // CSI and NEL in UTF-8, é kept
#ifndef _WIN32  // Windows names hold no characters below U+0020, and no bytes that are not UTF-8
      {"X\x1B[2J\x1B]0;title\x07", "X?[2J?]0;title?"},
      {"X\r\nY", "X??Y"},
      {"X\x9B\xFF\xA0", "X?\xFF\xA0"},  // not UTF-8: the byte 0x9B is a control, 0xFF and 0xA0 not
#endif
  };
  std::vector<FolderRow> rows;
  for (const Case& c : cases) {
    const std::string stem = c.stem, shown = c.shown;
    rows.push_back({"name shown as " + shown,
                    captures({stem + ".GLT"}),
                    "*",
                    converts(shown + ".GLT", shown + ".{EXT}"),
                    {stem + ".{EXT}"}});
  }
  run_folder_rows(rows);
}

// A caller may start a program with no argument vector at all (execve with argc == 0): that is no
// argument, so the same banner and syntax text as a run without any argument. Linux since 5.18
// hands such a program an empty name instead, so the platform's reading of the arguments is
// checked on its own as well.
TEST(Batch, AnEmptyArgumentVectorShowsTheSyntax) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program always gets its command line, whose first word is its name";
#else
  char* no_arguments[] = {nullptr};
  EXPECT_TRUE(platform::arguments(0, no_arguments).empty());
  TempFolder folder;
  folder.write("A.GLT", standard_capture());
  for (const ProgramUnderTest* program : all_programs) {
    RunOptions options;
    options.no_argument_vector = true;
    const RunResult run = run_program(program->path, {"A"}, folder.path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, run_program(program->path, {}, folder.path()).out) << program->label;
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT"})) << "nothing converted";
#endif
}

}  // namespace
