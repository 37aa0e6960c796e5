/*
 * Checks the way from a folder of image files to a training set. LoadFontSamples() fills two
 * parallel lists of images and paths, and BuildTrainingSet() turns such lists into input and
 * target vectors and also writes them to a text file. Changes to the settings are made before the
 * EngineState is built from them, and the returned set belongs to the caller, hence the unique_ptr
 * around it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "engine/glyph_encoder.h"
#include "engine/tests/test_support.h"
#include "neuralnet/exception.h"
#include "neuralnet/training_set.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::kBlack;
using testing_support::kWhite;
using testing_support::readFile;
using testing_support::splitLines;
using testing_support::TempFolder;
using testing_support::writeFile;

// Lines of a text training-set file: 16 before the pairs, then per pair its inputs, an
// empty line, 80 outputs and two empty lines.
std::size_t setFileLines(std::size_t pairs, std::size_t inputs = 256) {
  // One default pair takes 256 + 1 + 80 + 2 = 339 lines, so five pairs make 16 + 5 * 339 = 1711.
  return 16 + pairs * (inputs + 1 + 80 + 2);
}

class TrainingCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.sampleFolder = folder.prefix();
    settings.trainingSetFile = folder.file("set.txt");
    settings.dumpPrefix.clear();
  }

  // A size x size white sample with one black pixel at `mark`, so each sample differs.
  void sample(const std::string& name, int mark, int size = 16) {
    CImage image;
    fillImage(image, size, size, kWhite);
    // The mark counts pixels row by row and must stay below size * size: 7 on a 20 wide image is
    // (7, 0), and 20 would be (0, 1).
    image.SetPixel(mark % size, mark / size, kBlack);
    ASSERT_TRUE(image.Save(folder.file(name).c_str()));
  }

  // Pairs of a set by the path of their sample, read back through the set's cursor.
  std::map<std::string, std::pair<vadov::Vector, vadov::Vector>> pairsByPath(
      EngineState& state, vadov::TrainingSet& set) {
    std::map<std::string, std::pair<vadov::Vector, vadov::Vector>> pairs;
    std::vector<std::pair<vadov::Vector, vadov::Vector>> inOrder;
    set.initialize();
    while (!set.epochOver()) {
      vadov::Vector in, out;
      set.getNextPair(in, out);
      inOrder.emplace_back(in, out);
    }
    // Match pairs to samples by their encoded image, which the marks make unique.
    for (std::size_t i = 0; i < state.sampleImages.size(); ++i) {
      // The order of the set is not relied on. A sample that got no pair matches nothing and stays
      // out of the map.
      const vadov::Vector encoded = GlyphEncoder(*state.sampleImages[i]);
      for (const auto& p : inOrder)
        if (p.first == encoded) pairs[state.samplePaths[i]] = p;
    }
    return pairs;
  }

  TempFolder folder;
  EngineSettings settings;
};

TEST_F(TrainingCorpusTest, LoadsEveryImageAndLabelsItByName) {
  sample("0.bmp", 1);
  sample("0a.bmp", 2);
  sample("26.bmp", 3);
  sample("27.BMP", 4);
  sample("x.png", 5);
  sample("95.bmp", 6);
  sample("-1.bmp", 7);
  writeFile(folder.file("notes.txt"), "not an image\n");
  std::filesystem::create_directory(folder.path() / "output");

  EngineState state(settings);
  state.LoadFontSamples();
  // The text file and the directory are passed over, while 95.bmp and -1.bmp do load: their labels
  // matter only when the set is built.
  ASSERT_EQ(state.sampleImages.size(), 7u);
  ASSERT_EQ(state.samplePaths.size(), 7u);
  for (std::size_t i = 0; i < state.samplePaths.size(); ++i) {
    const std::string& path = state.samplePaths[i];
    EXPECT_EQ(path.rfind(folder.prefix(), 0), 0u) << path;
    CImage fromDisk;
    ASSERT_TRUE(fromDisk.Load(path.c_str()));
    // A fresh load of path i must encode the same as image i, which shows that both lists keep the
    // same order.
    EXPECT_EQ(GlyphEncoder(fromDisk), GlyphEncoder(*state.sampleImages[i])) << path;
  }

  std::unique_ptr<vadov::TrainingSet> set(
      state.BuildTrainingSet(state.sampleImages, state.samplePaths));
  EXPECT_EQ(set->getInputSize(), 256);
  EXPECT_EQ(set->getOutputSize(), 80);
  const auto pairs = pairsByPath(state, *set);
  ASSERT_EQ(set->getSize(), 5);  // 95 and -1 have no class
  const std::map<std::string, int> labels = {
      {"0.bmp", 0}, {"0a.bmp", 0}, {"26.bmp", 26}, {"27.BMP", 27}, {"x.png", 0}};
  ASSERT_EQ(pairs.size(), labels.size());
  for (const auto& [name, label] : labels) {
    SCOPED_TRACE(name);
    const auto found = pairs.find(folder.prefix() + name);
    ASSERT_NE(found, pairs.end());
    // The target is 0.9 at the label and 0.1 elsewhere; x.png has no number in its name and counts
    // as class 0.
    vadov::Vector expected(80, 0.1);
    expected[label] = 0.9;
    EXPECT_EQ(found->second.second, expected);
  }
  const std::vector<std::string> lines = splitLines(readFile(settings.trainingSetFile));
  EXPECT_EQ(lines.size(), setFileLines(5));
  EXPECT_EQ(lines.at(0), "VADOV_FILE 1.0");
}

TEST_F(TrainingCorpusTest, EveryScanStartsAfresh) {
  sample("1.bmp", 1);
  sample("2.bmp", 2);
  EngineState state(settings);
  state.LoadFontSamples();
  // A second scan replaces the lists, so the count is 2 and not 4.
  state.LoadFontSamples();
  EXPECT_EQ(state.sampleImages.size(), 2u);
  EXPECT_EQ(state.samplePaths.size(), 2u);
  std::filesystem::remove(folder.file("1.bmp"));
  state.LoadFontSamples();
  ASSERT_EQ(state.samplePaths.size(), 1u);
  EXPECT_EQ(state.samplePaths[0], folder.prefix() + "2.bmp");
}

TEST_F(TrainingCorpusTest, MissingFolderGivesAnEmptySetStillWritten) {
  settings.sampleFolder = folder.file("missing") + "/";
  EngineState state(settings);
  state.LoadFontSamples();
  EXPECT_TRUE(state.sampleImages.empty());
  std::unique_ptr<vadov::TrainingSet> set(state.BuildTrainingSet({}, {}));
  EXPECT_EQ(set->getSize(), 0);
  // Without pairs the file still gets its 16 opening lines.
  EXPECT_EQ(splitLines(readFile(settings.trainingSetFile)).size(), setFileLines(0));
}

TEST_F(TrainingCorpusTest, OddSizedSampleKeepsItsPixelCount) {
  sample("3.bmp", 7, 20);
  EngineState state(settings);
  state.LoadFontSamples();
  std::unique_ptr<vadov::TrainingSet> set(
      state.BuildTrainingSet(state.sampleImages, state.samplePaths));
  ASSERT_EQ(set->getSize(), 1);
  set->initialize();
  vadov::Vector in, out;
  set->getNextPair(in, out);
  // 20 * 20 = 400 inputs: building the set neither scales the image nor rejects it for differing
  // from the usual 256.
  EXPECT_EQ(in.size(), 400u);
  EXPECT_EQ(out[3], 0.9);
}

TEST_F(TrainingCorpusTest, ListsOutOfStepAreSafe) {
  CImage image;
  fillImage(image, 16, 16, kWhite);
  EngineState state(settings);
  // Images and paths are paired by index, so only index 0 has both. The image stays the caller's:
  // it lives on the stack here and is listed twice.
  std::unique_ptr<vadov::TrainingSet> set(state.BuildTrainingSet(
      {&image, nullptr, &image}, {folder.prefix() + "4.bmp", folder.prefix() + "5.bmp"}));
  EXPECT_EQ(set->getSize(), 1);  // the null image and the image without a path are skipped
}

TEST_F(TrainingCorpusTest, UnwritableSetFileThrows) {
  settings.trainingSetFile = folder.file("no/such/set.txt");
  EngineState state(settings);
  // The file is written inside BuildTrainingSet(), so an unwritable path fails the call even for
  // an empty set. The catch is there to compare the message, which EXPECT_THROW would not do.
  try {
    std::unique_ptr<vadov::TrainingSet> set(state.BuildTrainingSet({}, {}));
    FAIL() << "no exception";
  } catch (const vadov::Exception& e) {
    EXPECT_EQ(e.getMessage(), "TrainingSet::save_text() - Couldn't open file for writing");
  }
}

}  // namespace
}  // namespace quillmark
