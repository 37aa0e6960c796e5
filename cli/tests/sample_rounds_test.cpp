#include "cli/sample_rounds.h"

#include <gtest/gtest.h>

#include <fstream>

#include "cli/tests/temp_folder.h"
#include "engine/engine_state.h"
#include "engine/sample_label.h"

namespace quillmark {
namespace cli {
namespace {

void writeSample(const std::string& path) {
  CImage image;
  ASSERT_TRUE(image.Create(16, 16, 24));
  ASSERT_TRUE(image.Save(path.c_str()));
}

// The engine's own walk over the staged folder meets the samples round by round and reads
// every label back.
TEST(SampleRoundsTest, TheCorpusWalkPresentsOneSampleOfEveryClassPerRound) {
  TempFolder folder;
  const std::string samples = folder / "samples";
  std::filesystem::create_directories(samples);
  for (const char* name : {"26_0000.bmp", "26_0001.bmp", "26_0002.bmp", "0_0000.bmp", "0_0001.bmp",
                           "5_0000.png", "95_0000.bmp"}) {
    writeSample(samples + "/" + name);
  }
  std::ofstream(samples + "/notes.txt") << "not a sample\n";

  int staged = 0;
  std::string error;
  ASSERT_TRUE(stageSamplesInRounds(samples, folder / "staged", staged, error)) << error;
  // notes.txt reads as label 0 as well (no digits); only 95 is outside the classes.
  EXPECT_EQ(staged, 7);

  EngineSettings settings;
  settings.sampleFolder = folder / "staged/";
  EngineState state(settings);
  state.LoadFontSamples();
  std::vector<int> labels;
  for (const std::string& path : state.samplePaths) {
    int label = -1;
    ASSERT_TRUE(sampleLabel(path, settings.sampleFolder, label)) << path;
    labels.push_back(label);
  }
  // Round 0: 0, 26, 5; round 1: 0, 26; round 2: 26 and notes.txt, which does not load.
  EXPECT_EQ(labels, (std::vector<int>{0, 26, 5, 0, 26, 26}));
}

TEST(SampleRoundsTest, NamesStayShortInLateRounds) {
  EXPECT_EQ(roundSampleName(0, 26, ".bmp"), "a26.bmp");
  EXPECT_EQ(roundSampleName(2, 7, ".png"), "aaa7.png");
  const std::string late = roundSampleName(5000, 79, ".bmp");
  EXPECT_LE(late.size(), 255u);
  EXPECT_NE(late, roundSampleName(5001, 79, ".bmp"));
  int label = -1;
  ASSERT_TRUE(sampleLabel("/s/" + late, "/s/", label));
  EXPECT_EQ(label, 79);
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
