/*
 * Paints small pages pixel by pixel and checks the lines, glyph boxes, widths and median that the
 * segmenter finds in them. A table of cases drives one parameterised test through the whole
 * segment() call; two plain tests cover the separate steps and a segmenter without an image.
 * Results are read from the segmenter's public fields, and a drawn page must be set as its image
 * before any step runs.
 */
#include "engine/page_segmenter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/tests/test_support.h"

namespace quillmark {

// Equality and printing stay outside the unnamed namespace because gtest and std::vector find them
// by argument-dependent lookup, which does not look into one.
bool operator==(const GlyphBox& a, const GlyphBox& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
bool operator==(const TextLine& a, const TextLine& b) {
  return a.top == b.top && a.bottom == b.bottom && a.boxes == b.boxes;
}
void PrintTo(const GlyphBox& b, std::ostream* os) {
  *os << "{l" << b.left << " r" << b.right << " t" << b.top << " b" << b.bottom << "}";
}
void PrintTo(const TextLine& l, std::ostream* os) {
  *os << "line{t" << l.top << " b" << l.bottom << " [";
  for (const GlyphBox& b : l.boxes) PrintTo(b, os);
  *os << "]}";
}

namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kWhite;

// Red sits in the lowest byte: rgb(127, 128, 128) is 0x80807F.
constexpr ColorRef rgb(ColorRef r, ColorRef g, ColorRef b) {
  return r | (g << 8) | (b << 16);
}

struct Block {
  int x0, y0, x1, y1;  // columns x0..x1-1, rows y0..y1-1
  ColorRef color = kBlack;
};

// A line's bottom and a box's right are one past the end, but a box's bottom is its last row: a
// block on columns 3..4 and rows 2..4 gives line(2, 5) with box {3, 5, 2, 4}.
struct Case {
  const char* what;
  int width, height;
  std::vector<Block> blocks;
  std::vector<TextLine> lines;
  std::vector<int> sortedWidths;
  int median;
};

TextLine line(int top, int bottom, std::vector<GlyphBox> boxes) {
  TextLine l;
  l.top = top;
  l.bottom = bottom;
  l.boxes = std::move(boxes);
  return l;
}

class PageSegmenterCases : public ::testing::TestWithParam<Case> {};

TEST_P(PageSegmenterCases, FindsLinesBoxesAndMedian) {
  const Case& c = GetParam();
  CImage page;
  fillImage(page, c.width, c.height, kWhite);
  // Later blocks paint over earlier ones; the 383 case needs that to put one ink pixel inside a
  // grey bar.
  for (const Block& b : c.blocks) fillRect(page, b.x0, b.y0, b.x1, b.y1, b.color);
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  EXPECT_EQ(segmenter.lines, c.lines);
  EXPECT_EQ(segmenter.getLines(), c.lines);
  EXPECT_EQ(segmenter.widths, c.sortedWidths);
  EXPECT_EQ(segmenter.medianWidth, c.median);
}

// A box shrinks to its ink rows: 127 + 128 + 128 = 383 gives row 3 alone, while 3 * 128 = 384
// leaves the full band 2..4. The median is the sorted width at index size / 2, so {2, 3} gives 3.
// In the last case the light pixel at column 7 keeps row 4 from being blank, yet gets no box
// because it touches the right edge.
const Case kCases[] = {
    {"one block", 10, 8, {{3, 2, 5, 5}}, {line(2, 5, {{3, 5, 2, 4}})}, {2}, 2},
    {"two blocks, median is the upper middle",
     10,
     8,
     {{3, 2, 5, 5}, {6, 2, 9, 5}},
     {line(2, 5, {{3, 5, 2, 4}, {6, 9, 2, 4}})},
     {2, 3},
     3},
    {"three widths sorted",
     14,
     6,
     {{1, 1, 4, 4}, {5, 1, 6, 4}, {7, 1, 9, 4}},
     {line(1, 4, {{1, 4, 1, 3}, {5, 6, 1, 3}, {7, 9, 1, 3}})},
     {1, 2, 3},
     2},
    {"touching the bottom edge: no line", 10, 8, {{3, 5, 5, 8}}, {}, {}, 0},
    {"touching the right edge: a line without boxes",
     10,
     8,
     {{8, 2, 10, 5}},
     {line(2, 5, {})},
     {},
     0},
    {"blank page", 6, 6, {}, {}, {}, 0},
    {"uniform dark page", 6, 6, {{0, 0, 6, 6, rgb(20, 20, 20)}}, {}, {}, 0},
    {"grey pixel opens a line but is no ink: box keeps the band",
     10,
     8,
     {{4, 3, 5, 4, rgb(200, 200, 200)}},
     {line(3, 4, {{4, 5, 3, 3}})},
     {1},
     1},
    {"s = 383 is ink",
     10,
     8,
     {{4, 2, 5, 5, rgb(200, 200, 200)}, {4, 3, 5, 4, rgb(127, 128, 128)}},
     {line(2, 5, {{4, 5, 3, 3}})},
     {1},
     1},
    {"s = 384 is no ink",
     10,
     8,
     {{4, 2, 5, 5, rgb(128, 128, 128)}},
     {line(2, 5, {{4, 5, 2, 4}})},
     {1},
     1},
    {"touching glyphs form one box",
     12,
     6,
     {{2, 1, 5, 4}, {5, 2, 7, 4}},
     {line(1, 4, {{2, 7, 1, 3}})},
     {5},
     5},
    {"a blank column splits a glyph",
     12,
     6,
     {{2, 1, 4, 4}, {5, 1, 7, 4}},
     {line(1, 4, {{2, 4, 1, 3}, {5, 7, 1, 3}})},
     {2, 2},
     2},
    {"each box its own rows",
     12,
     10,
     {{1, 1, 3, 7}, {5, 5, 6, 7}},
     {line(1, 7, {{1, 3, 1, 6}, {5, 6, 5, 6}})},
     {1, 2},
     2},
    {"one blank row separates two lines",
     8,
     9,
     {{2, 1, 4, 4}, {3, 5, 6, 8}},
     {line(1, 4, {{2, 4, 1, 3}}), line(5, 8, {{3, 6, 5, 7}})},
     {2, 3},
     3},
    {"a gap row one step darker joins the lines",
     8,
     9,
     {{2, 1, 4, 4}, {3, 5, 6, 8}, {7, 4, 8, 5, rgb(254, 255, 254)}},
     {line(1, 8, {{2, 6, 1, 7}})},
     {4},
     4},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageSegmenterCases, ::testing::ValuesIn(kCases));

TEST(PageSegmenterTest, StepsInOrderAndWidthsAsFound) {
  CImage page;
  fillImage(page, 12, 6, kWhite);
  fillRect(page, 1, 1, 4, 4, kBlack);
  fillRect(page, 6, 1, 8, 4, kBlack);
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.findLines();
  ASSERT_EQ(segmenter.lines.size(), 1u);
  EXPECT_TRUE(segmenter.lines[0].boxes.empty());
  segmenter.findGlyphs();
  // Widths are left in page order here, 4 - 1 = 3 and then 8 - 6 = 2; after segment() they are
  // sorted.
  EXPECT_EQ(segmenter.widths, (std::vector<int>{3, 2}));
  EXPECT_EQ(segmenter.lines[0].boxes.size(), 2u);
}

TEST(PageSegmenterTest, NoImageFindsNothing) {
  PageSegmenter segmenter;
  segmenter.segment();
  EXPECT_TRUE(segmenter.lines.empty());
  EXPECT_TRUE(segmenter.widths.empty());
  EXPECT_EQ(segmenter.medianWidth, 0);
}

}  // namespace
}  // namespace quillmark
