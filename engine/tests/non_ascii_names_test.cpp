// OCR and Train with file names beyond ASCII: the page, network, text, dump, sample
// folder, sample and training-set names reach the files the caller meant.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/test_support.h"
#include "neuralnet/two_layer_network.h"
#include "tests/support/non_ascii_names.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kLineEnd;
using testing_support::kWhite;
using testing_support::NonAsciiWord;
using testing_support::nonAsciiWords;
using testing_support::readPath;
using testing_support::TempFolder;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

int entryCount(const fs::path& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

// Each word gets a folder of its own name under the scratch folder.
class NonAsciiEngineNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    words = nonAsciiWords();
    if (words.empty()) GTEST_SKIP() << "the ANSI code page holds none of the words";
  }

  fs::path folderOf(const NonAsciiWord& word) const { return folder.path() / word.path(); }
  // The word's folder as a narrow name, with its separator.
  std::string narrowFolder(const NonAsciiWord& word) const {
    return folder.prefix() + word.name(kSeparator);
  }
  // A property naming prefix + word + suffix in the word's folder.
  std::wstring property(const NonAsciiWord& word, const std::string& suffix,
                        const std::string& prefix = "") const {
    return wide(folder.prefix()) + word.wide + wide(kSeparator) + wide(prefix) + word.wide +
           wide(suffix);
  }

  TempFolder folder;
  std::vector<NonAsciiWord> words;
};

TEST_F(NonAsciiEngineNamesTest, OcrReadsThePageAndNetworkAndWritesTheTextAndDumps) {
  // Made under ASCII names, then copied to the word's names without the engine.
  CImage page;
  fillImage(page, 20, 12, kWhite);
  fillRect(page, 3, 3, 8, 9, kBlack);
  ASSERT_TRUE(page.Save(folder.file("page.bmp").c_str()));
  vadov::TwoLayerNetwork network(256, 3, 80);
  network.connectAll();
  network.save(folder.file("net.net").c_str());

  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    fs::create_directory(folderOf(word));
    fs::copy_file(folder.path() / "page.bmp", folderOf(word) / word.path(".bmp"));
    fs::copy_file(folder.path() / "net.net", folderOf(word) / word.path(".net"));
    EngineSettings settings;
    settings.dumpPrefix = narrowFolder(word) + word.name();
    EngineState state(settings);
    state.Filename = property(word, ".bmp");
    state.Engine = property(word, ".net");
    state.TextFilename = property(word, ".txt");
    EXPECT_EQ(state.OCR(), S_OK) << state.lastError();
    EXPECT_EQ(readPath(folderOf(word) / word.path(".txt")).size(), 1 + std::strlen(kLineEnd));
    EXPECT_TRUE(fs::is_regular_file(folderOf(word) / word.path("0of0.bmp")));
    EXPECT_EQ(entryCount(folderOf(word)), 4);  // no file under a misread name
  }
}

TEST_F(NonAsciiEngineNamesTest, TrainReadsTheSampleFolderAndSavesTheSetAndNetwork) {
  for (const NonAsciiWord& word : words) {
    SCOPED_TRACE(word.what);
    fs::create_directory(folderOf(word));
    // "26-..." names class 26 once the folder is taken off: the name starts with the class.
    const std::string prefixes[] = {"26-", "27-"};
    for (int i = 0; i < 2; ++i) {
      CImage sample;
      fillImage(sample, 16, 16, kWhite);
      sample.SetPixel(i, 0, kBlack);
      ASSERT_TRUE(sample.Save(folder.file("sample.bmp").c_str()));
      fs::rename(folder.path() / "sample.bmp", folderOf(word) / word.path(".bmp", prefixes[i]));
    }
    EngineSettings settings;
    settings.sampleFolder = narrowFolder(word);
    settings.trainingSetFile = narrowFolder(word) + word.name(".txt");
    settings.dumpPrefix.clear();
    EngineState state(settings);
    state.Engine = property(word, ".net");
    TrainOptions options;
    options.epochs = 1;
    EXPECT_EQ(state.Train(options), S_OK) << state.lastError();

    const std::vector<std::string> expected = {narrowFolder(word) + word.name(".bmp", "26-"),
                                               narrowFolder(word) + word.name(".bmp", "27-")};
    EXPECT_EQ(state.samplePaths, expected);
    EXPECT_EQ(state.sampleImages.size(), 2u);
    EXPECT_NE(readPath(folderOf(word) / word.path(".txt")).find("IO_PAIRS"), std::string::npos);
    EXPECT_NO_THROW(vadov::TwoLayerNetwork((narrowFolder(word) + word.name(".net")).c_str()));
    EXPECT_TRUE(fs::is_regular_file(folderOf(word) / word.path(".net")));
    EXPECT_EQ(entryCount(folderOf(word)), 4);  // the samples, the set and the network
  }
}

}  // namespace
}  // namespace quillmark
