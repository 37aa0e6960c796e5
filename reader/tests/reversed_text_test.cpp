/*
 * Checks that reversedBlocks, given the layout of a drawn page, reports a dark bar only when light
 * shapes are enclosed in it. Every case draws the same two lines of words first and then its own
 * shape, so only the shape can change the result.
 */
#include "reader/reversed_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::drawWords;
using testing::fill;
using testing::frame;

// Paper over columns [x, x + w) and rows [y, y + h).
void blank(GreyImage& page, int x, int y, int w, int h) {
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) page.set(c, r, 255);
  }
}

// A page of two lines of ordinary glyphs (x-height 20) and a shape under test below them.
TEST(ReversedText, OnlyADarkBlockWithLettersInItIsReversedText) {
  const struct {
    const char* name;
    std::function<void(GreyImage&)> draw;
    bool reversed;
  } cases[] = {
      {"a bar with white letters",
       [](GreyImage& p) {
         fill(p, 10, 120, 300, 40);
         // Blanks cover rows 130 to 149 of a bar on rows 120 to 159, so 10 rows of ink close them
         // off above and below.
         for (int x = 20; x < 200; x += 20) blank(p, x, 130, 8, 20);
       },
       true},
      {"a solid bar", [](GreyImage& p) { fill(p, 10, 120, 300, 40); }, false},
      {"a frame", [](GreyImage& p) { frame(p, 10, 120, 300, 40, 3); }, false},
      {"a rule", [](GreyImage& p) { fill(p, 10, 120, 300, 4); }, false},
      {"a bar no taller than the glyphs",
       [](GreyImage& p) {
         // These blanks are enclosed too, but the bar is only as tall as the x-height, 20, so
         // enclosed blanks alone are not enough.
         fill(p, 10, 120, 300, 20);
         for (int x = 20; x < 200; x += 20) blank(p, x, 125, 8, 10);
       },
       false},
      {"a word of touching bold letters, its blank open to its edges",
       [](GreyImage& p) {
         fill(p, 10, 120, 300, 40);
         for (int x = 20; x < 300; x += 24) blank(p, x, 120, 6, 14);  // open at the top
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(400, 200);
    drawWords(page, 10, 40, "ool oo lo");
    drawWords(page, 10, 90, "oo ool");
    c.draw(page);
    const std::vector<BlockBounds> blocks = reversedBlocks(layoutPage(page));
    // Ends the test on a wrong count, before blocks[0] is read from an empty vector.
    ASSERT_EQ(blocks.size(), c.reversed ? 1u : 0u);
    if (c.reversed) {
      EXPECT_EQ(blocks[0].left, 10);
      EXPECT_EQ(blocks[0].top, 120);
      // Right and bottom are exclusive: 10 + 300 and 120 + 40.
      EXPECT_EQ(blocks[0].right, 310);
      EXPECT_EQ(blocks[0].bottom, 160);
    }
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
