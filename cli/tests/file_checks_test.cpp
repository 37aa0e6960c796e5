/*
 * Checks the messages that path checks give before a file is read, a file is written or a folder
 * is made. For inputs and outputs an empty string means the path will do, and anything else is the
 * whole message; making a folder instead returns a bool and fills an error string. Each test
 * builds its paths in a temporary folder of its own, so the missing names are known to be missing.
 */
#include "cli/file_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/tests/temp_folder.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

// The noun passed in, here "page", opens the message. A path that goes through a regular file,
// "page.png/x", counts as one that does not exist.
TEST(FileChecksTest, InputsSayWhatIsWrong) {
  TempFolder folder;
  writeFile(folder / "page.png", "x");
  writeFile(folder / "empty.png", "");
  const std::pair<std::string, std::string> cases[] = {
      {folder / "page.png", ""},
      {"-", ""},
      {"/dev/null", ""},  // a stream: read as one, whatever it holds
      {folder / "none.png", "page '" + (folder / "none.png") + "' does not exist"},
      {folder / "page.png/x", "page '" + (folder / "page.png/x") + "' does not exist"},
      {folder / "empty.png", "page '" + (folder / "empty.png") + "' is empty"},
      {folder.path().string(), "page '" + folder.path().string() + "' is a folder, not a file"},
  };
  for (const auto& c : cases) EXPECT_EQ(inputProblem(c.first, "page"), c.second) << c.first;
}

// An output may exist already or be new, as long as its parent is a folder; a missing parent and a
// parent that is a file get different messages.
TEST(FileChecksTest, OutputsNeedAFolderToGoInto) {
  TempFolder folder;
  writeFile(folder / "file", "x");
  const std::pair<std::string, std::string> cases[] = {
      {"-", ""},
      {"/dev/null", ""},
      {folder / "new.txt", ""},
      {folder / "file", ""},
      {folder / "no/new.txt", "cannot write output '" + (folder / "no/new.txt") + "': no folder '" +
                                  (folder / "no") + "'"},
      {folder / "file/new.txt", "cannot write output '" + (folder / "file/new.txt") + "': '" +
                                    (folder / "file") + "' is not a folder"},
      {folder.path().string(), "cannot write output '" + folder.path().string() + "': a folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(outputProblem(c.first, "output"), c.second) << c.first;
}

TEST(FileChecksTest, FoldersAreMadeOneLevelDeep) {
  TempFolder folder;
  writeFile(folder / "file", "x");
  std::string error;
  EXPECT_TRUE(makeFolder(folder / "one", error)) << error;
  EXPECT_TRUE(makeFolder(folder / "one", error)) << "an existing folder is fine";
  EXPECT_TRUE(makeFolder(folder / "two/", error)) << error;
  EXPECT_TRUE(fs::is_directory(folder.path() / "two"));
  EXPECT_FALSE(makeFolder(folder / "a/b", error));
  EXPECT_EQ(error,
            "cannot make folder '" + (folder / "a/b") + "': no folder '" + (folder / "a") + "'");
  // The refusal must leave nothing behind: "a" is not made on the way to "a/b".
  EXPECT_FALSE(fs::exists(folder.path() / "a"));
  EXPECT_FALSE(makeFolder(folder / "file", error));
  EXPECT_EQ(error, "cannot make folder '" + (folder / "file") + "': a file of that name exists");
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
