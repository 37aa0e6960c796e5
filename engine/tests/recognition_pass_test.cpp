#include "engine/recognition_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/tests/test_support.h"
#include "neuralnet/exception.h"
#include "neuralnet/network.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kWhite;
using testing_support::TempFolder;

// Answers class (number of dark inputs) mod 80 with 0.9 and 0.1 elsewhere, and records
// every input it sees.
class CountingNetwork : public vadov::Network {
 public:
  CountingNetwork() : vadov::Network(256, 80) {}
  vadov::Vector getOutput(const vadov::Vector& input) override {
    inputs.push_back(input);
    if (failAt >= 0 && static_cast<int>(inputs.size()) > failAt) throw vadov::Exception("boom");
    int dark = 0;
    for (double v : input) dark += v == 0.0;
    vadov::Vector out(80, 0.1);
    out[dark % 80] = 0.9;
    return out;
  }
  using vadov::Network::getOutput;
  const char* getClassName() const override { return "CountingNetwork"; }
  void save(const char*) const override {}

  std::vector<vadov::Vector> inputs;
  int failAt = -1;
};

// Draws boxes of the given widths on one row band, separated by the given gaps.
void drawLine(CImage& page, int top, int height, int left, const std::vector<int>& widths,
              const std::vector<int>& gaps) {
  int x = left;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    fillRect(page, x, top, x + widths[i], top + height, kBlack);
    x += widths[i] + (i < gaps.size() ? gaps[i] : 0);
  }
}

TEST(GlyphDumpNameTest, LineThenGlyph) {
  EXPECT_EQ(glyphDumpName("C:\\fontfiles\\output\\char", 0, 0),
            "C:\\fontfiles\\output\\char0of0.bmp");
  EXPECT_EQ(glyphDumpName("C:\\fontfiles\\output\\char", 1, 2),
            "C:\\fontfiles\\output\\char1of2.bmp");
  EXPECT_EQ(glyphDumpName("p", -2147483647 - 1, 2147483647), "p-2147483648of2147483647.bmp");
}

TEST(ScaleGlyphTest, NarrowTallBoxFillsTheTopLeft15By15) {
  CImage page;
  fillImage(page, 10, 30, kWhite);
  fillRect(page, 4, 5, 7, 25, kBlack);  // 3 wide, 20 high
  GlyphBox box{4, 7, 5, 24};
  CImage glyph;
  ASSERT_TRUE(scaleGlyph(page, box, glyph));
  ASSERT_EQ(glyph.GetWidth(), 16);
  ASSERT_EQ(glyph.GetHeight(), 16);
  const vadov::Vector inputs = GlyphEncoder(glyph);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The box is all ink, and column 15 and row 15 stay black: everything is 0.0.
      EXPECT_EQ(inputs[16 * y + x], 0.0) << x << "," << y;
    }
  }
  // A white box shows the black frame alone.
  fillRect(page, 4, 5, 7, 25, kWhite);
  ASSERT_TRUE(scaleGlyph(page, box, glyph));
  const vadov::Vector white = GlyphEncoder(glyph);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(white[i], (i % 16 == 15 || i >= 240) ? 0.0 : 1.0) << i;
}

TEST(RecognitionPassTest, SpacesFollowTheMedianWidth) {
  // Widths 10 everywhere, so the median is 10; the gaps are 10, 11, 20, 21 and 31.
  CImage page;
  fillImage(page, 170, 12, kWhite);
  drawLine(page, 2, 6, 2, {10, 10, 10, 10, 10, 10}, {10, 11, 20, 21, 31});
  CountingNetwork network;
  std::ostringstream out;
  recognizePage(page, network, out, "");
  // Each box is 10 x 6 of ink, scaled to a full 15 x 15 block: 256 dark inputs, class 16.
  EXPECT_EQ(out.str(), "qq q q  q   q\n");
  EXPECT_EQ(network.inputs.size(), 6u);
}

TEST(RecognitionPassTest, OneTextLinePerLineWithoutLeadingSpaces) {
  CImage page;
  fillImage(page, 60, 30, kWhite);
  drawLine(page, 2, 6, 2, {4, 4}, {3});
  drawLine(page, 12, 6, 30, {4}, {});
  // A line with a single grey box and the third line empty of glyphs: a light band
  // touching the right edge.
  fillRect(page, 50, 22, 60, 25, 0xEEEEEE);
  CountingNetwork network;
  std::ostringstream out;
  recognizePage(page, network, out, "");
  EXPECT_EQ(out.str(), "qq\nq\n\n");
}

TEST(RecognitionPassTest, EmptyPageWritesNothing) {
  CImage page;
  fillImage(page, 20, 20, kWhite);
  CountingNetwork network;
  std::ostringstream out;
  recognizePage(page, network, out, "");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(network.inputs.empty());
}

TEST(RecognitionPassTest, FailureKeepsTheFinishedLines) {
  CImage page;
  fillImage(page, 40, 30, kWhite);
  drawLine(page, 2, 6, 2, {4, 4}, {3});
  drawLine(page, 12, 6, 2, {4, 4}, {3});
  CountingNetwork network;
  network.failAt = 3;  // the second glyph of the second line
  std::ostringstream out;
  EXPECT_THROW(recognizePage(page, network, out, ""), vadov::Exception);
  EXPECT_EQ(out.str(), "qq\n");
}

TEST(RecognitionPassTest, DumpsEveryGlyphUnderItsLineAndIndex) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "output");
  const std::string prefix = (folder.path() / "output" / "char").string();
  CImage page;
  fillImage(page, 60, 30, kWhite);
  drawLine(page, 2, 6, 2, {4}, {});
  drawLine(page, 12, 6, 2, {4, 2, 3}, {3, 3});
  CountingNetwork network;
  std::ostringstream out;
  recognizePage(page, network, out, prefix);
  const char* names[] = {"char0of0.bmp", "char1of0.bmp", "char1of1.bmp", "char1of2.bmp"};
  ASSERT_EQ(network.inputs.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    CImage dumped;
    ASSERT_TRUE(dumped.Load((folder.path() / "output" / names[i]).string().c_str()));
    EXPECT_EQ(dumped.GetWidth(), 16);
    EXPECT_EQ(dumped.GetHeight(), 16);
    EXPECT_EQ(GlyphEncoder(dumped), network.inputs[i]);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "output" / "char0of1.bmp"));
}

}  // namespace
}  // namespace quillmark
