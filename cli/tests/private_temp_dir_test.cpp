/*
 * Checks that a temporary folder is made only on request, under $TMPDIR and open to its owner
 * alone, that its path stays the same however often it is asked for, and that it goes with its
 * contents at the end of the scope. The tests declare the scratch root before the object that
 * changes $TMPDIR, so the variable is put back before the root goes.
 */
#include "cli/private_temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/tests/temp_folder.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;

// Points $TMPDIR somewhere else for one test.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (hadOld_) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (hadOld_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      // A variable that was unset is removed again rather than left empty.
      unsetenv("TMPDIR");
    }
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

TEST(PrivateTempDirTest, OnePrivateFolderUnderTmpdirGoneWithEverythingInIt) {
  TempFolder root;
  // Even with a trailing slash in $TMPDIR the folder has to lie directly under the root.
  ScopedTmpdir tmpdir(root.path().string() + "/");
  std::string made;
  {
    PrivateTempDir dir;
    EXPECT_EQ(dir.path(), "");
    EXPECT_EQ(root.entryCount(), 0);  // nothing until it is needed
    std::string error;
    ASSERT_TRUE(dir.make(error)) << error;
    made = dir.path();
    ASSERT_TRUE(dir.make(error));
    EXPECT_EQ(dir.path(), made);  // one per object
    EXPECT_EQ(fs::path(made).parent_path(), root.path());
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    fs::create_directories(dir.file("staging/inner"));
    testing_support::writeFile(dir.file("staging/inner/x.bmp"), "x");
    fs::create_symlink(root.path(), dir.file("link"));  // removed, not followed
  }
  EXPECT_FALSE(fs::exists(made));
  // The link inside pointed here, so the root's survival shows its target was spared.
  EXPECT_TRUE(fs::exists(root.path()));
  EXPECT_EQ(root.entryCount(), 0);

  PrivateTempDir other;
  std::string error;
  ASSERT_TRUE(other.make(error));
  EXPECT_NE(other.path(), made);
}

TEST(PrivateTempDirTest, AnUnusableTmpdirIsReported) {
  TempFolder root;
  ScopedTmpdir tmpdir(root.file("missing"));
  PrivateTempDir dir;
  std::string error;
  EXPECT_FALSE(dir.make(error));
  EXPECT_EQ(error.rfind("cannot make a temporary folder in '" + root.file("missing") + "'", 0), 0u)
      << error;
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
