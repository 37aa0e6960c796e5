/*
 * Checks the listing of a folder's file names, for its order, for which entries count, and for
 * what the caller's vector holds after success and after failure.
 */
#include "cli/folder_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/tests/temp_folder.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

// Byte order (upper case first, "b10" before "b2"); only what reads as a regular file.
TEST(SortedFileNamesTest, RegularFilesInByteOrder) {
  TempFolder folder;
  for (const char* name : {"b2", "a", "b10", "B", ".hidden"}) writeFile(folder / name, "x");
  fs::create_directory(folder.path() / "folder");
  fs::create_symlink(folder.path() / "a", folder.path() / "link");
  fs::create_symlink(folder.path() / "gone", folder.path() / "dangling");
  // The old entry shows that the names are replaced, not appended to.
  std::vector<std::string> names = {"stale"};
  std::string error;
  ASSERT_TRUE(sortedFileNames(folder.path().string(), names, error)) << error;
  // "link" is listed because it leads to a regular file; "dangling" leads nowhere and is left out,
  // as is the subfolder.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B", "a", "b10", "b2", "link"}));
}

TEST(SortedFileNamesTest, AFolderThatCannotBeReadIsAnError) {
  TempFolder folder;
  writeFile(folder / "file", "x");
  for (const std::string& path : {folder / "missing", folder / "file"}) {
    SCOPED_TRACE(path);
    std::vector<std::string> names = {"stale"};
    std::string error;
    EXPECT_FALSE(sortedFileNames(path, names, error));
    EXPECT_NE(error.find("cannot read folder '" + path + "'"), std::string::npos) << error;
    // A failure must also drop the old entry, so no caller can take it for a listing.
    EXPECT_TRUE(names.empty());
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
