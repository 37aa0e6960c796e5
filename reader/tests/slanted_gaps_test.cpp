#include "reader/slanted_gaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::fill;

constexpr int kBaseline = 60;

// A stroke `w` wide and 24 rows tall standing on the baseline at column x, leaning `lean`
// columns right per row up; with `tail`, continued `tail` rows below the baseline, on
// down to the left (the tail of an italic y).
void stroke(GreyImage& page, int x, double lean, int w, int tail = 0) {
  for (int r = -tail; r < 24; ++r) {
    fill(page, x + static_cast<int>(std::floor(lean * r + 0.5)), kBaseline - 1 - r, w, 1);
  }
}

const LayoutLine& onlyLine(const PageLayout& layout) {
  EXPECT_EQ(layout.lines.size(), 1u);
  return layout.lines.at(0);
}

TEST(SlantedGaps, AnUprightLineKeepsItsBoxesGaps) {
  GreyImage page(200, 100);
  for (int x : {10, 22, 34, 60, 72}) stroke(page, x, 0.0, 6);
  const PageLayout layout = layoutPage(page);
  const LayoutLine& line = onlyLine(layout);
  EXPECT_EQ(lineSlant(layout, line, line.glyphs), 0.0);
  const std::vector<int> gaps = slantedGaps(layout, line, line.glyphs, 0.0);
  ASSERT_EQ(gaps.size(), 4u);
  for (std::size_t g = 0; g < gaps.size(); ++g) {
    EXPECT_EQ(gaps[g], line.glyphs[g + 1].box.left - line.glyphs[g].box.right);
  }
}

// An upright y or j whose tail hooks back under the word before ('for you', 'Email: jane'):
// the word gap is the blank above the baseline, not the boxes' gap; a tail under a letter
// inside a word leaves its letter gap as it is, and a letter with no tail keeps its box.
TEST(SlantedGaps, AnUprightTailReachingBackDoesNotNarrowAWordGap) {
  GreyImage page(200, 100);
  for (int x : {10, 22}) stroke(page, x, 0.0, 6);
  stroke(page, 22 + 6 + 12, 0.0, 6);         // the word gap: 12 columns
  fill(page, 22 + 6 + 2, kBaseline, 14, 3);  // its tail, 2 columns from the last foot
  fill(page, 22 + 6 + 2, kBaseline, 3, 8);
  stroke(page, 22 + 6 + 12 + 9, 0.0, 6);  // a letter gap of 3 after it
  const PageLayout layout = layoutPage(page);
  const LayoutLine& line = onlyLine(layout);
  ASSERT_EQ(line.glyphs.size(), 4u);
  const std::vector<int> gaps = slantedGaps(layout, line, line.glyphs, 0.0);
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_EQ(line.glyphs[2].box.left - line.glyphs[1].box.right, 2) << "the boxes nearly touch";
  EXPECT_EQ(gaps[0], 6);
  EXPECT_EQ(gaps[1], 12);
  EXPECT_EQ(gaps[2], 3);
}

// Strokes leaning 0.25 three columns apart, then a word gap of 8 columns (measured along
// the slant) before a stroke whose tail reaches back under the last one's foot: its box
// overlaps the word before, its ink does not come near it.
TEST(SlantedGaps, AnItalicWordGapIsMeasuredAlongTheSlant) {
  GreyImage page(200, 100);
  const double lean = 0.25;
  for (int x : {10, 19, 28}) stroke(page, x, lean, 6);
  stroke(page, 28 + 6 + 8, lean, 6, 14);
  stroke(page, 28 + 6 + 8 + 9, lean, 6);
  const PageLayout layout = layoutPage(page);
  const LayoutLine& line = onlyLine(layout);
  ASSERT_EQ(line.glyphs.size(), 5u);
  const double slant = lineSlant(layout, line, line.glyphs);
  EXPECT_NEAR(slant, lean, 0.05);
  const std::vector<int> gaps = slantedGaps(layout, line, line.glyphs, slant);
  ASSERT_EQ(gaps.size(), 4u);
  EXPECT_LT(line.glyphs[3].box.left - line.glyphs[2].box.right, 3) << "the boxes nearly touch";
  EXPECT_NEAR(gaps[0], 3, 1);
  EXPECT_NEAR(gaps[1], 3, 1);
  EXPECT_NEAR(gaps[2], 8, 1);
  EXPECT_NEAR(gaps[3], 3, 1);
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
