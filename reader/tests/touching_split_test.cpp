#include "reader/touching_split.h"

#include <gtest/gtest.h>

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::fill;
using testing::frame;

// `count` o-like glyphs 14 wide, 2 apart, joined at the baseline by a thin bar: one
// component.
PageLayout touchingGlyphs(int count) {
  GreyImage page(20 + 16 * count, 60);
  for (int i = 0; i < count; ++i) frame(page, 10 + 16 * i, 20, 14, 20);
  fill(page, 10, 38, 16 * count - 2, 2);
  return layoutPage(page);
}

// Reads a piece as a glyph when it is one glyph's width (give or take the joint's
// columns), and poorly otherwise.
struct FakeNetwork {
  int reads = 0;
  CutReading operator()(const GlyphCut& cut) {
    ++reads;
    CutReading reading;
    reading.classIndex = 0;
    reading.best = std::abs(cut.box.width() - 15) <= 1 ? 0.9 : 0.2;
    reading.second = 0.1;
    return reading;
  }
};

TEST(TouchingSplit, CutsWhereEveryPieceReadsWell) {
  for (int count : {2, 3, 12}) {
    SCOPED_TRACE(count);
    const PageLayout layout = touchingGlyphs(count);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].glyphs.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    FakeNetwork network;
    const GlyphCut& whole = line.glyphs[0];
    const std::vector<ReadCut> pieces =
        splitTouching(layout, line, whole, network(whole), std::ref(network));
    ASSERT_EQ(static_cast<int>(pieces.size()), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(pieces[i].cut.box.left, 10 + 16 * i, 2) << i;
      EXPECT_NEAR(pieces[i].cut.box.width(), 15, 1) << i;
      EXPECT_DOUBLE_EQ(pieces[i].reading.best, 0.9);
    }
    // Bounded: pieces are tried only up to a few glyphs wide, never every pair of cuts.
    const int columns = whole.box.width();
    EXPECT_LT(network.reads, columns * columns / 8);
  }
}

TEST(TouchingSplit, KeepsAGlyphTheNetworkReadsWhole) {
  const PageLayout layout = touchingGlyphs(2);
  const LayoutLine& line = layout.lines[0];
  FakeNetwork network;
  CutReading sure;
  sure.classIndex = 12;
  sure.best = 0.95;  // better than any piece
  const std::vector<ReadCut> pieces =
      splitTouching(layout, line, line.glyphs[0], sure, std::ref(network));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].reading.classIndex, 12);
  EXPECT_EQ(pieces[0].cut.box.width(), line.glyphs[0].box.width());
}

TEST(TouchingSplit, NarrowGlyphsAndRingsAreNotCut) {
  // An o is as wide as the line's glyphs are; its middle columns hold two runs of ink.
  GreyImage page(200, 60);
  for (int i = 0; i < 4; ++i) frame(page, 10 + 40 * i, 20, 14 + 4 * i, 20);
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  const LayoutLine& line = layout.lines[0];
  FakeNetwork network;
  for (const GlyphCut& cut : line.glyphs) {
    CutReading unsure;
    unsure.best = 0.1;
    EXPECT_EQ(splitTouching(layout, line, cut, unsure, std::ref(network)).size(), 1u);
  }
  EXPECT_EQ(network.reads, 0);
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
