// Image files whose names go beyond ASCII: saved under the name meant, in the format its
// extension names, and loaded back from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "image/cimage.h"
#include "image/tests/test_files.h"
#include "tests/support/non_ascii_names.h"

namespace quillmark {
namespace {

using testing_support::NonAsciiWord;
using testing_support::nonAsciiWords;
using testing_support::readPath;
using testing_support::TempFolder;
namespace fs = std::filesystem;

// Round-trips a small image through CImage for each word the ANSI code page can hold, with the
// word in both the folder name and the file name. Saving and loading take the narrow string, while
// the checks on disk go through filesystem paths, so the two spellings must lead to the same file.
TEST(NonAsciiImageNamesTest, SaveAndLoadUseTheNameAndItsExtension) {
  const std::vector<NonAsciiWord> words = nonAsciiWords();
  if (words.empty()) GTEST_SKIP() << "the ANSI code page holds none of the words";
  struct Format {
    const char* extension;
    std::string magic;
  };
  // Leading bytes that tell the formats apart in the file itself; the hex escape ends at P, which
  // is not a hex digit.
  const Format formats[] = {{".bmp", "BM"}, {".png", "\x89PNG"}, {".ppm", "P6"}};
  CImage original;
  ASSERT_TRUE(original.Create(3, 2, 24));
  original.SetPixel(1, 1, 0x123456);
  for (const NonAsciiWord& word : words) {
    TempFolder folder;
    fs::create_directory(folder.path() / word.path());
    const std::string narrowFolder =
        folder.prefix() + word.name() + (fs::path::preferred_separator == '\\' ? "\\" : "/");
    for (const Format& format : formats) {
      SCOPED_TRACE(std::string(word.what) + format.extension);
      const std::string name = narrowFolder + word.name(format.extension);
      ASSERT_TRUE(original.Save(name.c_str()));
      const fs::path expected = folder.path() / word.path() / word.path(format.extension);
      EXPECT_EQ(readPath(expected).substr(0, format.magic.size()), format.magic);
      CImage loaded;
      ASSERT_TRUE(loaded.Load(name.c_str()));
      EXPECT_EQ(loaded.GetPixel(1, 1), 0x123456u);
    }
    // One file per format: a save under a garbled name would add or lose an entry here.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / word.path()), {}), 3);
  }
}

}  // namespace
}  // namespace quillmark
