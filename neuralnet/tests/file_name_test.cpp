// Narrow file names beyond ASCII: the network and training-set files land under the name
// the caller meant and read back from it; listed names come back as the caller's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "neuralnet/file.h"
#include "neuralnet/file_name.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/training_set.h"
#include "neuralnet/two_layer_network.h"
#include "tests/support/non_ascii_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vadov_test {
namespace {

using quillmark::testing_support::NonAsciiWord;
using quillmark::testing_support::nonAsciiWords;
namespace fs = std::filesystem;
using namespace vadov;

#ifdef _WIN32
// scripts/test-windows names the code page each run must have; a locale that did not take
// would otherwise only skip the words of the other code page.
TEST(AnsiCodePage, IsTheOneTheRunAskedFor) {
  const char* wanted = std::getenv("QUILLMARK_ANSI_CODE_PAGE");
  if (wanted == nullptr) GTEST_SKIP() << "QUILLMARK_ANSI_CODE_PAGE is not set";
  EXPECT_EQ(std::to_string(GetACP()), wanted);
}
#endif

class NonAsciiFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words = nonAsciiWords();
    if (words.empty()) GTEST_SKIP() << "the ANSI code page holds none of the words";
  }

  // A folder named by the word, with the folder's narrow name ending in a separator.
  std::string makeFolder(const NonAsciiWord& word) {
    fs::create_directory(dir.path() / word.path());
    return dir.prefix() + word.narrow + (fs::path::preferred_separator == '\\' ? "\\" : "/");
  }

  ScratchDir dir;
  std::vector<NonAsciiWord> words;
};

TEST_F(NonAsciiFileNameTest, NetworkSavesAndLoadsUnderTheName) {
  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    const std::string folder = makeFolder(word);
    const std::string name = folder + word.narrow + ".net";
    const fs::path expected = dir.path() / word.path() / word.path(".net");

    TwoLayerNetwork net(3, 2, 2);
    net.connectAll();
    net.save(name.c_str());
    EXPECT_TRUE(fs::is_regular_file(expected));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / word.path()), {}), 1);
    const TwoLayerNetwork loaded(name.c_str());
    EXPECT_EQ(loaded.getInputCount(), 3);

    net.save(name.c_str());  // replacing it keeps the one file
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / word.path()), {}), 1);

    File file;
    EXPECT_NO_THROW(file.open(name.c_str()));
  }
}

TEST_F(NonAsciiFileNameTest, TrainingSetSavesUnderTheName) {
  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    const std::string folder = makeFolder(word);
    TrainingSet set(1, 1);
    set.addIOpair(Vector{1.0}, Vector{0.5});
    set.save((folder + word.narrow + ".txt").c_str(), TEXT_FILE);
    set.save((folder + word.narrow + ".bin").c_str(), BINARY_FILE);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / word.path() / word.path(".txt")));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / word.path() / word.path(".bin")));
  }
}

TEST_F(NonAsciiFileNameTest, ListedNamesComeBackAsTheCallersBytes) {
  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    const std::string folder = makeFolder(word);
    quillmark::testing_support::writeFile(folder + word.narrow + ".bmp", "x");
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathFromFileName(folder))) {
      ++entries;
      std::string name;
      ASSERT_TRUE(fileNameFromPath(entry.path().filename(), name));
      EXPECT_EQ(name, word.narrow + ".bmp");
      EXPECT_EQ(pathFromFileName(name), entry.path().filename());
    }
    EXPECT_EQ(entries, 1);
  }
}

TEST(FileNameTest, NullAndEmptyNameNoFile) {
  EXPECT_TRUE(pathFromFileName(static_cast<const char*>(nullptr)).empty());
  EXPECT_TRUE(pathFromFileName("").empty());
  std::string name = "kept";
  EXPECT_TRUE(fileNameFromPath(fs::path(), name));
  EXPECT_EQ(name, "");
}

#ifdef _WIN32
// A listed name the ANSI code page cannot hold has no narrow name: best fit would turn
// "ā" into "a", the name of another file. Georgian is in neither test code page.
TEST(FileNameTest, ListedNameOutsideTheCodePageHasNoNarrowName) {
  std::string name = "kept";
  if (GetACP() != CP_UTF8) {
    EXPECT_FALSE(fileNameFromPath(fs::path(L"\u0101\u10D0.bmp"), name));
    EXPECT_EQ(name, "kept");
  }
  EXPECT_TRUE(fileNameFromPath(fs::path(L"plain.bmp"), name));
  EXPECT_EQ(name, "plain.bmp");
}
#endif

}  // namespace
}  // namespace vadov_test
