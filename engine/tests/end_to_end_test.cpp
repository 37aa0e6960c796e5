// A page drawn with three glyph shapes: its glyphs become the samples, Train makes a
// network from them, and OCR of the page gives the text back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "engine/tests/test_support.h"
#include "neuralnet/random_weight.h"

namespace quillmark {
namespace {

using testing_support::drawPattern;
using testing_support::fillImage;
using testing_support::kWhite;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::withLineEnds;

// Three shapes, 6 wide and 6 high, with ink in every column.
const std::map<char, std::vector<std::string>> kShapes = {
    {'a', {"######", "#....#", "#....#", "#....#", "#....#", "######"}},
    {'b', {"##....", "##....", "######", "##..##", "##..##", "######"}},
    {'c', {"######", "##....", "##....", "##....", "##....", "######"}},
};
const std::map<char, int> kLabels = {{'a', 0}, {'b', 1}, {'c', 2}};

struct Placed {
  char character;
  int x;
};

// Line 1 "ab c" from column 4, line 2 "ca  b" from column 10. Letters 2 columns apart,
// words 9 apart (one space with a median width of 6) and 15 apart (two spaces).
const std::vector<std::vector<Placed>> kPage = {
    {{'a', 4}, {'b', 12}, {'c', 27}},
    {{'c', 10}, {'a', 18}, {'b', 39}},
};
const char* const kText = "ab c\nca  b\n";

TEST(EndToEndTest, TrainOnHarvestedGlyphsThenRecogniseThePage) {
  TempFolder folder;
  const std::filesystem::path samples = folder.path() / "fontfiles";
  std::filesystem::create_directories(samples / "output");
  EngineSettings settings;
  settings.sampleFolder = (samples / "").string();
  settings.trainingSetFile = folder.file("blahset.txt");
  settings.dumpPrefix = (samples / "output" / "char").string();

  CImage page;
  fillImage(page, 60, 26, kWhite);
  for (std::size_t l = 0; l < kPage.size(); ++l)
    for (const Placed& p : kPage[l])
      drawPattern(page, p.x, 3 + 12 * static_cast<int>(l), kShapes.at(p.character));
  const std::string pagePath = folder.file("page.png");
  ASSERT_TRUE(page.Save(pagePath.c_str()));

  // Harvest the first glyph of each character as its sample, "<label>.bmp".
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  ASSERT_EQ(segmenter.lines.size(), 2u);
  std::map<char, vadov::Vector> sampleInputs;
  for (std::size_t l = 0; l < kPage.size(); ++l) {
    ASSERT_EQ(segmenter.lines[l].boxes.size(), kPage[l].size());
    for (std::size_t g = 0; g < kPage[l].size(); ++g) {
      const char c = kPage[l][g].character;
      CImage glyph;
      ASSERT_TRUE(scaleGlyph(page, segmenter.lines[l].boxes[g], glyph));
      if (sampleInputs.count(c)) continue;
      sampleInputs[c] = GlyphEncoder(glyph);
      const std::string name = std::to_string(kLabels.at(c)) + ".bmp";
      ASSERT_TRUE(glyph.Save((samples / name).string().c_str()));
    }
  }

  EngineState state(settings);
  state.Filename = std::wstring(pagePath.begin(), pagePath.end());
  const std::string textPath = folder.file("blah.txt");
  state.TextFilename = std::wstring(textPath.begin(), textPath.end());
  const std::string networkPath = (samples / "blah.net").string();  // inside the sample folder
  state.Engine = std::wstring(networkPath.begin(), networkPath.end());

  vadov::setRandomSeed(1);
  ASSERT_EQ(state.Train(), S_OK) << state.lastError();  // 2000 epochs at 0.05 and 0.5
  ASSERT_EQ(state.sampleImages.size(), 3u);

  ASSERT_EQ(state.OCR(), S_OK) << state.lastError();
  EXPECT_EQ(readFile(textPath), withLineEnds(kText));

  // Every glyph dumped under its line and index, 16 x 16, as the network saw it.
  for (std::size_t l = 0; l < kPage.size(); ++l) {
    for (std::size_t g = 0; g < kPage[l].size(); ++g) {
      const std::string name = "char" + std::to_string(l) + "of" + std::to_string(g) + ".bmp";
      SCOPED_TRACE(name);
      CImage dumped;
      ASSERT_TRUE(dumped.Load((samples / "output" / name).string().c_str()));
      EXPECT_EQ(dumped.GetWidth(), 16);
      EXPECT_EQ(dumped.GetHeight(), 16);
      EXPECT_EQ(GlyphEncoder(dumped), sampleInputs.at(kPage[l][g].character));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(samples / "output" / "char0of3.bmp"));

  // The network file and the dump folder in the sample folder are no samples.
  state.LoadFontSamples();
  EXPECT_EQ(state.sampleImages.size(), 3u);
}

}  // namespace
}  // namespace quillmark
