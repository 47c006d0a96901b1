// The batch as a user meets it: banner, syntax text, the wildcard walk and every refusal, for
// both programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/capture_builder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

const ProgramUnderTest* const both[] = {&gif_program, &bmp_program};

Bytes standard_capture() {
  fixture::CaptureImage image(fixture::chained_mode, 40);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x ^ y); });
  for (unsigned i = 0; i < 256; ++i) image.set_colour(i, i % 64, (i / 4) % 64, 63 - i % 64);
  return image.file_bytes();
}

TEST(Batch, WithoutExactlyOneArgumentShowsTheSyntax) {
  TempFolder folder;
  for (const ProgramUnderTest* program : both) {
    const std::string syntax = lines({
        std::string("Syntax : ") + program->label + " <Source>",
        " <Source> :  Wildcard of GLT files (extension not needed)",
        "",
        program == &gif_program ? " Will create one ore more .GIF files for each of the .GLT files."
                                : " Will create one ore more .BMP files for each of the GLT files.",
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
  for (const ProgramUnderTest* program : both) {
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
          " <Source> :  Wildcard of GLT files (extension not needed)", "",
          &program == &gif_program
              ? " Will create one ore more .GIF files for each of the .GLT files."
              : " Will create one ore more .BMP files for each of the GLT files."};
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
  for (const ProgramUnderTest* program : both) {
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
  for (const ProgramUnderTest* program : both) {
    const RunResult run = run_program(program->path, {"shot."}, folder.path());
    EXPECT_EQ(run.status, 0);
    const std::string opening =
        banner(*program) +
        lines({"Converting " + folder / "shot", "to " + folder / "shot." + program->extension});
    EXPECT_EQ(run.out.substr(0, opening.size()), opening);
    EXPECT_EQ(run.out.find("shot.glt"), std::string::npos);
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"shot", "shot.glt", "shot.GIF", "shot.BMP"}));
}

TEST(Batch, NameThatIsNotUtf8IsMatchedByBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16: every one is valid UTF-8 to the programs";
#endif
  TempFolder folder;
  folder.write("caf\xE9.GLT", {'h', 'i'});  // Latin-1
  for (const ProgramUnderTest* program : both) {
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
  for (const ProgramUnderTest* program : both) {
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
  if (&program == &bmp_program) return {"This video mode is not (yet) supported !"};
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
  for (const ProgramUnderTest* program : both) {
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
  // The programs run from a copy that the user may reach wherever the build lies (a clone in
  // root's home folder, mode 0700, is out of its reach).
  TempFolder programs;
  std::filesystem::permissions(programs.path(), std::filesystem::perms::all);
  RunOptions options;
  options.as_nobody = true;  // root reads every file; an ordinary user does not
  for (const ProgramUnderTest* program : both) {
    const std::string copy = programs / std::filesystem::path(program->path).filename().string();
    std::filesystem::copy_file(program->path, copy);
    const RunResult run = run_program(copy, {"X"}, folder.path(), options);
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
  for (const ProgramUnderTest* program : both) {
    const RunResult run = run_program(program->path, {"*"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(folder / "B.GLT is not a Glimmet .GLT file !\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("to " + folder / "C." + program->extension), std::string::npos);
  }
  EXPECT_EQ(folder.names(),
            (std::set<std::string>{"A.GLT", "B.GLT", "C.GLT", "A.GIF", "C.GIF", "A.BMP", "C.BMP"}));
}

}  // namespace
