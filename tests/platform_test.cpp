// The platform layer: wildcard matching, path expansion, names as shown, and what the streams
// promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>

#include "platform/case_folding.hpp"
#include "platform/directory.hpp"
#include "platform/file_stream.hpp"
#include "platform/folder_index.hpp"
#include "platform/shown_name.hpp"
#include "platform/unfinished_files.hpp"
#include "platform/utf8.hpp"
#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/deep_folder.hpp"
#endif
#include "tests/support/folder_entries.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::TempFolder;

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

void expect_matches(std::initializer_list<MatchCase> cases) {
  for (const MatchCase& c : cases) {
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(Wildcard, MatchesAsDosDoes) {
  expect_matches({
      {"*.GLT", "A.GLT", true},
      {"*.GLT", "a.glt", true},
      {"*.GLT", "A.GIF", false},
      {"*.GLT", "A.GLT.BAK", false},
      {"A.*", "A.GIF", true},
      {"A.*", "A", true},
      {"A.*", "AB", false},
      {"*.*", "NOEXT", true},
      {"*.*", "x.y.z", true},
      {"?.GLT", "AB.GLT", false},
      {"?.GLT", "B.GLT", true},
      {"*", ".hidden", true},
      {"*.GLT", ".GLT", true},
      {"SHOT??.GLT", "SHOT01.glt", true},
      {"SHOT*", "SHOT", true},
      {"*A*B*C", "xAyyBzzC", true},
      {"*A*B*C", "xAyyBzzCd", false},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  });
}

TEST(Wildcard, FinalDotMeansNoExtension) {
  expect_matches({
      {"shot.", "shot", true},
      {"shot.", "shot.glt", false},
      {"SHOT.", "shot", true},
      {"shot.", "shots", false},
      {"sho?.", "shot", true},
      {"*.", "NOEXT", true},
      {"*.", "a.b", false},
      {"*.", ".hidden", false},
      {"*.", ".", true},
      {"*.", "..", true},
      {"s*.", "shot", true},
      {"s*.", "shot.glt", false},
      {"shot.", "shot.", true},  // a POSIX name that ends in '.' is its own match
  });
}

TEST(Wildcard, ValidUtf8IsMatchedByCharactersInEitherCase) {
  expect_matches({
      {"caf?.GLT", "café.GLT", true},
      {"caf??.GLT", "café.GLT", false},
      {"CAFÉ.glt", "café.GLT", true},
      {"ÉCRAN-SS", "écran-ß", false},  // simple folding: ß is one character, not "ss"
      {"ΟΔΟΣ", "οδος", true},          // capital, small and final sigma alike
      {"Ω", "ω", true},
      {"\u2126", "ω", true},   // the ohm sign
      {"\u212A", "k", true},   // the Kelvin sign
      {"ǅ*", "ǆungla", true},  // the three forms of dž: capital, title case, small
      {"Ǆ*", "ǅungla", true},
      {"МОСКВА", "москва", true},
      {"Ꭰ", "ꭰ", true},  // Cherokee folds to capitals
      {"𐐀?", "𐐨𐐩", true},  // Deseret, past the 16-bit range
      {"?", "😀", true},
      {"??", "😀", false},
      {"I", "ı", false},
      {"i", "İ", false},  // the Turkish letters fold to themselves
      {"a?c", "aéc", true},
      {"é", "e", false},
  });
}

TEST(Wildcard, OtherBytesAreMatchedOneByOne) {
  expect_matches({
      {"caf?.GLT", "caf\xE9.GLT", true},  // Latin-1
      {"CAF\xC9", "caf\xE9", false},      // only ASCII letters alike in either case
      {"CAF?", "caf\xE9", true},          // ... and ASCII still is
      {"??", "\xC0\xA9", true},           // an overlong form
      {"?", "\xED\xA0\x80", false},       // a surrogate half, three bytes
      {"???", "\xED\xA0\x80", true},
      {"?", "\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"??", "\xE2\x82", true},             // cut short
      {"CAFÉ*", "caf\xC3\xA9\xFF", false},  // one side not UTF-8: bytes, É unlike é
      {"caf?*", "caf\xC3\xA9\xFF", true},
      {"AZ\xFF", "az\xFF", true},  // the first and the last capital alike in byte mode
      {"@\xFF", "`\xFF", false},   // and the bytes around them not
      {"[\xFF", "{\xFF", false},
  });
}

// The bounds of valid UTF-8: shortest forms only, no surrogate halves, nothing past U+10FFFF.
TEST(Utf8, DecodesOnlyValidUtf8) {
  struct Case {
    const char* bytes;
    std::optional<std::u32string> characters;
  } cases[] = {
      {"\x7F", U"\x7F"},
      {"\xC1\xBF", std::nullopt},  // U+007F in two bytes
      {"\xC2\x80", U"\x80"},
      {"\xE0\x9F\xBF", std::nullopt},  // U+07FF in three bytes
      {"\xE0\xA0\x80", U"\x800"},
      {"\xED\x9F\xBF", U"\xD7FF"},
      {"\xED\xA0\x80", std::nullopt},  // U+D800
      {"\xED\xBF\xBF", std::nullopt},  // U+DFFF
      {"\xEE\x80\x80", U"\xE000"},
      {"\xF0\x8F\xBF\xBF", std::nullopt},  // U+FFFF in four bytes
      {"\xF0\x90\x80\x80", U"\x10000"},
      {"\xF4\x8F\xBF\xBF", U"\x10FFFF"},
      {"\xF4\x90\x80\x80", std::nullopt},  // U+110000
      {"\xC3\xC3", std::nullopt},          // a lead byte where a continuation belongs
      {"\xC3\xA9\xC3", std::nullopt},      // cut short
      {"\x80", std::nullopt},
      {"\xF8\x88\x80\x80\x80", std::nullopt},  // five bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::decode_utf8(c.bytes), c.characters) << testing::PrintToString(c.bytes);
  }
}

// The table against Unicode's own file, where Debian's unicode-data package has put it: every code
// point, those without a mapping included.
TEST(CaseFolding, IsUnicodesSimpleCaseFolding) {
  std::ifstream source(UNICODE_CASE_FOLDING);
  std::string line;
  if (!source || !std::getline(source, line)) GTEST_SKIP() << UNICODE_CASE_FOLDING << " is missing";
  const std::string version = platform::case_folding_unicode_version();
  if (line != "# CaseFolding-" + version + ".txt") {
    GTEST_SKIP() << "the table is Unicode " << version << "'s; the file is " << line;
  }
  std::vector<char32_t> expected(0x110000);
  for (char32_t c = 0; c < expected.size(); ++c) expected[c] = c;
  unsigned mappings = 0;
  while (std::getline(source, line)) {
    unsigned long from = 0, to = 0;
    char status = 0;
    if (std::sscanf(line.c_str(), "%lx; %c; %lx;", &from, &status, &to) != 3) continue;
    if (status != 'C' && status != 'S') continue;
    expected.at(from) = static_cast<char32_t>(to);
    ++mappings;
  }
  EXPECT_GT(mappings, 1400u);
  for (char32_t c = 0; c < expected.size(); ++c) {
    if (platform::fold_case(c) != expected[c]) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned long>(c) << " folds to U+"
                    << static_cast<unsigned long>(platform::fold_case(c)) << ", not U+"
                    << static_cast<unsigned long>(expected[c]);
    }
  }
}

TEST(ExpandPath, GivesAbsolutePathsThatTheSystemResolves) {
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string mask, expanded;
  } cases[] = {
#ifdef _WIN32  // the system's GetFullPathNameW: either separator, the drive kept
      {"A.GLT", here + "\\A.GLT"},
      {"./shots/../x/*.GLT", here + "\\x\\*.GLT"},
      {"C:/caps/./A.glt", "C:\\caps\\A.glt"},
      {"D:\\x\\..\\y\\*.*", "D:\\y\\*.*"},
      {"C:\\caps\\shot.", "C:\\caps\\shot."},  // the final '.' kept, which the system drops
      {"*.", here + "\\*."},
      {"C:\\caps\\x\\..", "C:\\caps"},
#else
      // ".." is the file system's to resolve: after a link it is the target's parent.
      {"A.GLT", here + "/A.GLT"},       {"./shots/../x/*.GLT", here + "/shots/../x/*.GLT"},
      {"../a.GLT", here + "/../a.GLT"}, {"/tmp//caps/./A.glt", "/tmp/caps/A.glt"},
      {"/../../A.GLT", "/../../A.GLT"}, {"Mixed/Case.Glt", here + "/Mixed/Case.Glt"},
      {"/caps/shot.", "/caps/shot."},   {"*.", here + "/*."},
      {"/caps/x/..", "/caps/x/.."},     {"/", "/"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::expand_path(c.mask), std::optional<std::string>(c.expanded)) << c.mask;
  }
}

TEST(MatchingEntries, OffersEveryKindButFoldersInNameOrder) {
  TempFolder folder;
  for (const char* name : {"b.glt", "A.GLT", "c.txt", ".x.GLT"}) folder.write(name, {1});
  std::filesystem::create_directory(folder / "D.GLT");
  EXPECT_EQ(platform::matching_entries(folder / "*.GLT"),
            (std::vector<std::string>{".x.GLT", "A.GLT", "b.glt"}));
  EXPECT_EQ(platform::matching_entries(folder / "*").size(), 4u);  // no D.GLT, no . and ..
  EXPECT_TRUE(platform::matching_entries(folder / "missing/*.GLT").empty());
}

// Every entry with its kind: the walk of a recursive batch enters the folders, not the links to
// them, and a folder it cannot list is told apart from an empty one.
TEST(FolderEntries, TellFoldersLinksAndFilesApart) {
  TempFolder folder;
  folder.write("file", {1});
  std::filesystem::create_directory(folder / "sub");
  using Entry = std::tuple<std::string, bool, bool>;
  std::vector<Entry> expected = {{"file", false, false}, {"sub", true, false}};
#ifndef _WIN32
  std::filesystem::create_directory_symlink("sub", folder / "to_sub");
  std::filesystem::create_symlink("file", folder / "to_file");
  std::filesystem::create_symlink("nowhere", folder / "broken");
  expected = {{"broken", false, false},
              {"file", false, false},
              {"sub", true, false},
              {"to_file", false, false},
              {"to_sub", true, true}};
#endif
  const auto entries = platform::folder_entries(TempFolder::join(folder.path(), ""));
  ASSERT_TRUE(entries.has_value());
  std::vector<Entry> found;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.name != "." && entry.name != "..")
      found.emplace_back(entry.name, entry.folder, entry.link);
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(platform::folder_entries(folder / "missing" + platform::separator).has_value());
  EXPECT_FALSE(platform::folder_entries(folder / "file" + platform::separator).has_value());
}

TEST(FolderEntries, MakeFolderMakesOneLevelAndAcceptsAFolderThere) {
  TempFolder folder;
  folder.write("file", {1});
  EXPECT_TRUE(platform::make_folder(folder / "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "new"));
  EXPECT_TRUE(platform::make_folder(folder / "new"));  // already there
  EXPECT_FALSE(platform::make_folder(folder / "file"));
  EXPECT_FALSE(platform::make_folder(folder / "missing" + platform::separator + "new"));
}

// Windows would match *.GLT against the 8.3 short name X~1.GLT too, where the file system keeps
// one (NTFS does, and so does wine); the Windows build matches the long name alone, as POSIX does.
TEST(MatchingEntries, LongerExtensionsDoNotMatch) {
  TempFolder folder;
  folder.write("X.GLTX", {1});
  EXPECT_TRUE(platform::matching_entries(folder / "*.GLT").empty());
}

// The same names from the same masks on every system: the Windows build matches with the same rule,
// not the system's (which would take "*." for "*").
TEST(MatchingEntries, EverySystemFindsTheSameNames) {
  TempFolder folder;
  for (const char* name : {"shot", "shot.glt", "SHOT2", "a.b", "café.GLT", "CAFÉ2.glt"})
    folder.write(name, {1});
  struct Case {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"shot.", {"shot"}},
      {"SHOT?.", {"SHOT2"}},
      {"*.", {"SHOT2", "shot"}},  // the folders . and .. are not offered
      {"shot.*", {"shot", "shot.glt"}},
      {"caf?.glt", {"café.GLT"}},
      {"CAFÉ*", {"CAFÉ2.glt", "café.GLT"}},
      {"*.GLT", {"CAFÉ2.glt", "café.GLT", "shot.glt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::matching_entries(folder / c.mask), c.names) << c.mask;
  }
}

// A file read once, whole, up to the size asked: what it holds, zeros for the rest; short from the
// start is not broken. More than the stream's 64000 bytes a read, so that the pieces meet.
TEST(ReadFile, KeepsWhatTheFileHoldsAndZeroesTheRest) {
  TempFolder folder;
  std::vector<std::uint8_t> bytes(150001);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  folder.write("f", bytes);
  struct Case {
    std::size_t asked, held;
  } cases[] = {{200000, 150001}, {150001, 150001}, {64000, 64000}, {3, 3}};
  for (const Case& c : cases) {
    const platform::FileBytes file = platform::read_file(folder / "f", c.asked);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.size, bytes.size());
    EXPECT_EQ(file.held, c.held) << c.asked;
    EXPECT_EQ(file.asked, c.asked);
    EXPECT_FALSE(file.broken) << "short from the start is not broken";
    EXPECT_FALSE(file.broken_before(c.asked));
    const std::uint8_t* start = file.bytes.get();
    EXPECT_TRUE(std::equal(start, start + c.held, bytes.begin())) << c.asked;
    EXPECT_TRUE(
        std::all_of(start + c.held, start + c.asked, [](std::uint8_t b) { return b == 0; }));
  }
  folder.write("empty", {});
  const platform::FileBytes empty = platform::read_file(folder / "empty", 10);
  EXPECT_TRUE(empty.opened);
  EXPECT_EQ(empty.held, 0u);
  EXPECT_FALSE(empty.broken);
}

TEST(ReadFile, FolderOrMissingFileFailsToOpen) {
  TempFolder folder;
  EXPECT_FALSE(platform::read_file(folder.path(), 10).opened);
  EXPECT_FALSE(platform::read_file(folder / "missing", 10).opened);
}

// Nothing but a regular file opens, and opening never waits: a FIFO without a writer would hold
// a blocking open for ever.
TEST(ReadFile, OnlyRegularFilesOpen) {
  TempFolder folder;
#ifdef _WIN32
  for (const char* device : {"NUL", "\\\\.\\NUL", "CONIN$"}) {
    EXPECT_FALSE(platform::read_file(device, 10).opened) << device;
  }
#else
  testing_support::make_fifo(folder / "fifo");
  testing_support::make_socket(folder / "socket");
  std::filesystem::create_symlink(folder / "fifo", folder / "link");
  for (const std::string& name :
       {folder / "fifo", folder / "socket", folder / "link", std::string("/dev/null")}) {
    EXPECT_FALSE(platform::read_file(name, 10).opened) << name;
  }
  folder.write("file", {1});
  std::filesystem::create_symlink(folder / "file", folder / "file link");
  EXPECT_TRUE(platform::read_file(folder / "file link", 10).opened);
#endif
}

#ifndef _WIN32
// The state of a process as /proc gives it ('S' asleep, 'R' running, 'Z' ended), and the system
// call it is in ("-1" outside one).
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(')');
  return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

long system_call(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -2;
  call >> number;
  return number;
}
#endif

// A FIFO is looked at before it is opened: a writer waiting in its open for a reader is not
// released, as an open would release it only to meet a reader that is gone when it writes.
TEST(ReadFile, AFifoIsNotOpenedAndItsWaitingWriterNotReleased) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders hold no FIFOs";
#else
  TempFolder folder;
  const std::string fifo = folder / "fifo";
  testing_support::make_fifo(fifo);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ::_exit(fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1);
  }
  // Until the writer sleeps in its open of the FIFO.
  for (long tries = 0; !(process_state(writer) == 'S' && system_call(writer) == SYS_openat);) {
    if (++tries == 100000000 || process_state(writer) == 'Z') {
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
      GTEST_SKIP() << "the writer cannot be seen waiting in its open (no /proc/PID/syscall)";
    }
    ::sched_yield();
  }
  EXPECT_FALSE(platform::read_file(fifo, 10).opened);
  const char state = process_state(writer);
  EXPECT_TRUE(state == 'S' && system_call(writer) == SYS_openat)
      << "the writer was released: state " << state;
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
  int status = 0;
  ::waitpid(writer, &status, 0);
  ::close(reader);
#endif
}

TEST(ReadStart, TellsNothingAFileAndWhatCannotBeRead) {
  using Found = platform::FileStart::Found;
  TempFolder folder;
  folder.write("capture", {'Q', 'Z', 1, 0});
  folder.write("short", {'Q'});
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    std::string name;
    Found found;
    std::string bytes;
  } cases[] = {
      {"capture", Found::file, "QZ"},        {"short", Found::file, "Q"},
      {"missing", Found::nothing, ""},       {"folder", Found::unreadable, ""},
#ifndef _WIN32  // wine makes no links
      {"dangling link", Found::nothing, ""}, {"link to the capture", Found::file, "QZ"},
      {"FIFO", Found::unreadable, ""},
#endif
  };
#ifndef _WIN32
  std::filesystem::create_symlink(folder / "missing", folder / "dangling link");
  std::filesystem::create_symlink(folder / "capture", folder / "link to the capture");
  testing_support::make_fifo(folder / "FIFO");
#endif
  for (const Case& c : cases) {
    const platform::FileStart start = platform::read_start(folder / c.name, 2);
    EXPECT_EQ(start.found, c.found) << c.name;
    EXPECT_EQ(start.bytes, c.bytes) << c.name;
  }
}

TEST(ShownName, EachControlCharacterBecomesAQuestionMark) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"plain name.GLT", "plain name.GLT"},
      {std::string("a\0b", 3), "a?b"},
      {"\x01\x1F \x7F~", "?? ?~"},
      {"\x1B[2J\x1B]0;t\x07", "?[2J?]0;t?"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},  // é € 𝄞
      {"\xC2\x80x\xC2\x9F\xC2\xA0", "?x?\xC2\xA0"},  // U+0080 and U+009F; U+00A0 is no control
      {"\x80\x9F\xA0\xFF", "??\xA0\xFF"},            // not UTF-8: bytes 0x80..0x9F
      {"\xC3\xA9\x9B", "\xC3\xA9?"},                 // a stray continuation byte
      {"\xC2", "\xC2"},                              // a sequence cut short
      {"\xC0\x9B", "\xC0?"},                         // an overlong form is not UTF-8
      {"\xED\xA0\x80\x85", "\xED\xA0??"},            // nor is a surrogate
      {"\xF4\x90\x80\x80", "\xF4???"},               // nor anything above U+10FFFF
      // the format characters that reorder or hide text: U+061C, U+200E, U+200F, U+202A to
      // U+202E, U+2066 to U+2069; U+200D, U+2029, U+202F and U+206A are kept
      {"x\u202EFIG.GLT", "x?FIG.GLT"},
      {"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069", "???????????"},
      {"\u200D\u2029\u202F\u206A\u061B", "\u200D\u2029\u202F\u206A\u061B"},
      {"x\u202E\xFF", "x\xE2?\xAE\xFF"},  // in a name that is not UTF-8: bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::shown_name(c.name), c.shown) << testing::PrintToString(c.name);
  }
}

TEST(OutputFile, AppearsUnderItsNameOnlyOnCommit) {
  TempFolder folder;
  folder.write("out", {9, 9});
  {
    platform::OutputFile out(folder / "out");
    std::vector<unsigned char> bytes(100000, 7);
    out.write(bytes.data(), bytes.size());
    out.put(8);
    EXPECT_EQ(folder.read("out"), (std::vector<std::uint8_t>{9, 9})) << "earlier file intact";
    EXPECT_EQ(folder.names().size(), 2u) << "a temporary file beside it";
    ASSERT_TRUE(out.commit());
  }
  const std::vector<std::uint8_t> written = folder.read("out");
  ASSERT_EQ(written.size(), 100001u);
  EXPECT_EQ(written[0], 7);
  EXPECT_EQ(written[99999], 7);
  EXPECT_EQ(written.back(), 8);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"out"}));
}

// A temporary name that would pass the limit for names loses whole characters from the end of the
// target's name, so that a file left behind still shows which it was to become.
TEST(OutputFile, TemporaryNameFitsTheLimitForNames) {
#ifndef _WIN32
  auto accented = [](std::size_t count) {
    std::string name = "A";
    while (count-- > 0) name += "\xC3\xA9";  // é, two bytes
    return name;
  };
#endif
  struct Case {
    std::string target,
        kept;  // `kept`: the part of the target's name the temporary name begins with
  } cases[] = {
      {"short.GIF", "short.GIF"},
      {std::string(248, 'a'), std::string(248, 'a')},
      {std::string(249, 'b'), std::string(248, 'b')},
      {std::string(255, 'c'), std::string(248, 'c')},
#ifndef _WIN32  // bytes here; UTF-16 units on Windows, where wine's host file system counts bytes
      {accented(127), accented(123)},  // 255 bytes, cut to 247 rather than inside a character
#endif
  };
  for (const Case& c : cases) {
    TempFolder folder;
    platform::OutputFile out(folder / c.target);
    ASSERT_FALSE(out.failed()) << c.target.size();
    const std::set<std::string> names = folder.names();
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    EXPECT_EQ(temporary.size(), c.kept.size() + 7);
    EXPECT_EQ(temporary.substr(0, c.kept.size()), c.kept);
    EXPECT_EQ(temporary[c.kept.size()], '~');
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(folder.names(), (std::set<std::string>{c.target}));
  }
}

TEST(OutputFile, AbandonedOrFailedOutputLeavesNothingBehind) {
  TempFolder folder;
  folder.write("out", {9});
  {
    platform::OutputFile out(folder / "out");
    out.put(1);
  }
  EXPECT_EQ(folder.read("out"), (std::vector<std::uint8_t>{9}));
  std::filesystem::create_directory(folder / "taken");
  platform::OutputFile taken(folder / "taken");
  EXPECT_TRUE(taken.failed());
  taken.put(1);
  EXPECT_FALSE(taken.commit());
  EXPECT_EQ(folder.names(), (std::set<std::string>{"out", "taken"}));
}

// What is at the target's name is looked at again before the rename: a file that appeared where
// there was none, or an earlier one rewritten or replaced meanwhile, is kept, and the stream's
// temporary file removed.
TEST(OutputFile, AFileChangedAtTheTargetMeanwhileIsKept) {
  struct Case {
    const char* label;
    bool earlier_there;
    bool rewritten;        // in place, the same file
    std::size_t size = 2;  // of what is written at the name: the earlier file's is 1
  } cases[] = {
      {"appeared where there was none", false, false},
      {"rewritten in place", true, true},
      {"rewritten in place at the same size, within the same second", true, true, 1},
      {"replaced by another", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    if (c.earlier_there) folder.write("out", {9});
    platform::OutputFile out(folder / "out");
    ASSERT_FALSE(out.failed());
    out.put(1);
    if (c.rewritten) {
      folder.write("out", std::vector<std::uint8_t>(c.size, 8));
    } else {
      folder.write("other", {7, 7, 7});
      std::filesystem::rename(testing_support::native_path(folder / "other"),
                              testing_support::native_path(folder / "out"));
    }
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(out.target_changed());
    EXPECT_EQ(folder.names(), (std::set<std::string>{"out"}));
    EXPECT_NE(folder.read("out"), (std::vector<std::uint8_t>{1}));
  }
}

// Two pictures may be unfinished at once, each with its own temporary file.
TEST(OutputFile, TwoOpenAtOnceAreBothWritten) {
  TempFolder folder;
  {
    platform::OutputFile first(folder / "first");
    platform::OutputFile second(folder / "second");
    ASSERT_FALSE(first.failed());
    ASSERT_FALSE(second.failed());
    first.put(1);
    second.put(2);
    EXPECT_TRUE(second.commit());
    EXPECT_TRUE(first.commit());
  }
  EXPECT_EQ(folder.read("first"), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(folder.read("second"), (std::vector<std::uint8_t>{2}));
}

// The rename that puts a new picture in place never replaces what is already at its name.
TEST(SystemFile, RenameNewReplacesNothing) {
  TempFolder folder;
  folder.write("from", {1});
  folder.write("to", {2});
  using platform::system::Move;
  EXPECT_EQ(platform::system::rename_new(folder / "from", folder / "to"), Move::taken);
  EXPECT_EQ(folder.read("from"), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(folder.read("to"), (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(platform::system::rename_new(folder / "from", folder / "new"), Move::done);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"new", "to"}));
}

// The swap that puts a picture over an earlier file exchanges both, or, where it cannot, moves
// nothing; with one name empty it moves nothing either.
TEST(SystemFile, ExchangeSwapsBothOrNothing) {
  TempFolder folder;
  folder.write("a", {1});
  folder.write("b", {2, 2});
  using platform::system::Move;
  const auto place = [](const std::string& path) {
    return platform::system::Place{platform::system::no_handle, path};
  };
  const Move swapped = platform::system::exchange(place(folder / "a"), place(folder / "b"));
  ASSERT_TRUE(swapped == Move::done || swapped == Move::unsupported);
  const std::vector<std::uint8_t> one{1}, two{2, 2};
  const bool done = swapped == Move::done;
  EXPECT_EQ(folder.read("a"), done ? two : one);
  EXPECT_EQ(folder.read("b"), done ? one : two);
  if (done) {
    EXPECT_EQ(platform::system::exchange(place(folder / "a"), place(folder / "none")),
              Move::missing);
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"a", "b"}));
}

// An unfinished file whose path is longer than the system takes in one call is still removed by
// a stop: the registry holds its folder's handle and its name.
TEST(UnfinishedFiles, AFileAtAPathPastTheLimitIsRemovedByAStop) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit of 4096 bytes for one call is POSIX's";
#else
  TempFolder base;
  const testing_support::DeepFolder deep(base, 4200);
  const std::string path = deep.path() + "/t";
  const platform::system::Place place = platform::system::place_of(path);
  EXPECT_NE(place.folder, platform::system::no_handle) << "the folder is held";
  bool exists = false;
  const platform::system::Handle handle = platform::system::create_new(path, exists);
  ASSERT_NE(handle, platform::system::no_handle);
  ASSERT_NE(platform::remember_unfinished(handle, place), platform::not_remembered);
  EXPECT_EQ(deep.names(), (std::vector<std::string>{"t"}));
  platform::remove_unfinished();
  EXPECT_TRUE(deep.names().empty());
#endif
}

// A file that cannot be remembered as unfinished is not written at all: no stop could remove it.
TEST(UnfinishedFiles, AFileThatCannotBeRememberedIsNotWritten) {
  TempFolder folder;
  using platform::system::no_handle;
  EXPECT_EQ(platform::remember_unfinished(no_handle, {no_handle, std::string(4096, 'x')}),
            platform::not_remembered)
      << "a name longer than the room for it";
  EXPECT_EQ(platform::remember_unfinished(no_handle, {}), platform::not_remembered)
      << "no place: a folder on the way could not be reached";
  std::vector<platform::UnfinishedSlot> taken;
  for (int i = 0;; ++i) {
    const platform::UnfinishedSlot slot =
        platform::remember_unfinished(no_handle, {no_handle, folder / std::to_string(i)});
    if (slot == platform::not_remembered) break;
    taken.push_back(slot);
  }
  EXPECT_GE(taken.size(), 1u);
  {
    platform::OutputFile out(folder / "out");
    EXPECT_TRUE(out.failed());
    EXPECT_TRUE(folder.names().empty()) << "no temporary file";
  }
  for (const platform::UnfinishedSlot slot : taken) platform::forget_unfinished(slot);
  platform::OutputFile out(folder / "out");
  EXPECT_FALSE(out.failed()) << "the slots are free again";
  EXPECT_TRUE(out.commit());
}

}  // namespace

namespace {

// A name without wildcard characters is looked up in the folder's index, not matched against
// every entry; what it finds, and in which order, must be what the match over every entry finds.
TEST(FolderIndex, LooksUpWhatTheWildcardMatchFinds) {
  std::vector<platform::FolderEntry> entries;
  for (const char* name :
       {"A.GLT", "a.glt",    "a.Glt",    "b.GLT",       "shot",        "shot.",      "shot.glt",
        "SHOT",  "café.GLT", "CAFÉ.GLT", "caf\xE9.GLT", "CAF\xE9.glt", "straße.glt", "STRASSE.GLT",
        "ǅ.GLT", "ǆ.glt",    "Ǆ.GLT",    "x",           "X.",          "sub"}) {
    entries.push_back({name, std::string(name) == "sub", false});
  }
  std::sort(entries.begin(), entries.end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
              return a.name < b.name;
            });
  const platform::FolderIndex index(entries);
  for (const char* pattern :
       {"a.glt",      "A.GLT",    "B.glt",    "shot.",       "SHOT.",       "shot",
        "shot.GLT",   "CAFÉ.glt", "café.gLt", "caf\xE9.GLT", "CAF\xC9.GLT", "STRASSE.glt",
        "straße.GLT", "ǅ.glt",    "x.",       "X",           "sub",         "nosuch",
        "",           ".",        "a.*",      "caf?.GLT"}) {
    EXPECT_EQ(index.matching(pattern), platform::matching_names(entries, pattern)) << pattern;
  }
  EXPECT_EQ(index.matching("A.glt"), (std::vector<std::string>{"A.GLT", "a.Glt", "a.glt"}));
  EXPECT_TRUE(index.matching("sub").empty()) << "a folder is never a match";
}

}  // namespace
