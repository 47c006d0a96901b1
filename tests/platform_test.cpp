// The platform layer: wildcard matching, path expansion, and what the streams promise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "platform/directory.hpp"
#include "platform/file_stream.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::TempFolder;

TEST(Wildcard, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.GLT", "A.GLT", true},       {"*.GLT", "a.glt", true},
      {"*.GLT", "A.GIF", false},      {"*.GLT", "A.GLT.BAK", false},
      {"A.*", "A.GIF", true},         {"A.*", "A", true},
      {"A.*", "AB", false},           {"*.*", "NOEXT", true},
      {"*.*", "x.y.z", true},         {"?.GLT", "AB.GLT", false},
      {"?.GLT", "B.GLT", true},       {"*", ".hidden", true},
      {"*.GLT", ".GLT", true},        {"SHOT??.GLT", "SHOT01.glt", true},
      {"SHOT*", "SHOT", true},        {"*A*B*C", "xAyyBzzC", true},
      {"*A*B*C", "xAyyBzzCd", false}, {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(ExpandPath, GivesAbsolutePathsWithDotsResolved) {
  const std::string here = std::filesystem::current_path().string();
  const std::string parent = std::filesystem::current_path().parent_path().string();
  struct Case {
    std::string mask, expanded;
  } cases[] = {
#ifdef _WIN32  // the system's GetFullPathNameW: either separator, the drive kept
      {"A.GLT", here + "\\A.GLT"},
      {"./shots/../x/*.GLT", here + "\\x\\*.GLT"},
      {"C:/caps/./A.glt", "C:\\caps\\A.glt"},
      {"D:\\x\\..\\y\\*.*", "D:\\y\\*.*"},
#else
      {"A.GLT", here + "/A.GLT"},      {"./shots/../x/*.GLT", here + "/x/*.GLT"},
      {"../a.GLT", parent + "/a.GLT"}, {"/tmp//caps/./A.glt", "/tmp/caps/A.glt"},
      {"/../../A.GLT", "/A.GLT"},      {"Mixed/Case.Glt", here + "/Mixed/Case.Glt"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(platform::expand_path(c.mask), c.expanded) << c.mask;
}

TEST(MatchingEntries, OffersEveryKindInNameOrder) {
  TempFolder folder;
  for (const char* name : {"b.glt", "A.GLT", "c.txt", ".x.GLT"}) folder.write(name, {1});
  std::filesystem::create_directory(folder / "D.GLT");
  EXPECT_EQ(platform::matching_entries(folder / "*.GLT"),
            (std::vector<std::string>{".x.GLT", "A.GLT", "D.GLT", "b.glt"}));
  EXPECT_EQ(platform::matching_entries(folder / "*").size(), 7u);  // . and .. too, on both systems
  EXPECT_TRUE(platform::matching_entries(folder / "missing/*.GLT").empty());
}

TEST(MatchingEntries, LongerExtensionsFollowTheSystem) {
  TempFolder folder;
  folder.write("X.GLTX", {1});
  const std::vector<std::string> names = platform::matching_entries(folder / "*.GLT");
#ifdef _WIN32
  // Windows matches a mask against the 8.3 short name too (X~1.GLT) where the file system keeps
  // one: NTFS does, and wine, which makes up short names, does as well. The system's own rule,
  // so it is reported here, not asserted.
  std::cout << "[   NOTE   ] on this file system *.GLT "
            << (names.empty() ? "does not match" : "matches") << " X.GLTX\n";
#else
  EXPECT_TRUE(names.empty());
#endif
}

TEST(InputFile, ShortReadKeepsWhatTheFileHoldsAndZeroesTheRest) {
  TempFolder folder;
  folder.write("f", {1, 2, 3, 4, 5});
  platform::InputFile in(folder / "f");
  ASSERT_FALSE(in.failed());
  EXPECT_EQ(in.size(), 5u);
  unsigned char area[4];
  in.read(area, 2);
  EXPECT_FALSE(in.failed());
  std::fill(std::begin(area), std::end(area), 0xEE);
  in.read(area, 4);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(std::vector<unsigned char>(area, area + 4), (std::vector<unsigned char>{3, 4, 5, 0}));
  std::fill(std::begin(area), std::end(area), 0xEE);
  in.read(area, 4);
  EXPECT_EQ(std::vector<unsigned char>(area, area + 4), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(InputFile, FolderOrMissingFileFailsToOpen) {
  TempFolder folder;
  EXPECT_TRUE(platform::InputFile(folder.path()).failed());
  EXPECT_TRUE(platform::InputFile(folder / "missing").failed());
}

TEST(OutputFile, AppearsUnderItsNameOnlyOnCommit) {
  TempFolder folder;
  folder.write("out", {9, 9});
  {
    platform::OutputFile out(folder / "out");
    std::vector<unsigned char> bytes(100000, 7);
    out.write(bytes.data(), bytes.size());
    out.put(8);
    EXPECT_EQ(out.size(), 100001u);
    out.seek(1);
    out.put(1);
    EXPECT_EQ(folder.read("out"), (std::vector<std::uint8_t>{9, 9})) << "earlier file intact";
    EXPECT_EQ(folder.names().size(), 2u) << "a temporary file beside it";
    ASSERT_TRUE(out.commit());
  }
  const std::vector<std::uint8_t> written = folder.read("out");
  ASSERT_EQ(written.size(), 100001u);
  EXPECT_EQ(written[0], 7);
  EXPECT_EQ(written[1], 1);
  EXPECT_EQ(written.back(), 8);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"out"}));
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

}  // namespace
