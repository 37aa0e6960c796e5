#include "image/reversed_blocks.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// A 20 x 10 page: paper, a bar of grey 60 over columns [4, 16) and rows [2, 8), its ink
// set, and a white letter pixel at (8, 5) in it, its ink clear.
PreparedPage barPage() {
  PreparedPage page;
  page.grey = GreyImage(20, 10);
  page.ink = GreyImage(20, 10);
  for (int y = 2; y < 8; ++y) {
    for (int x = 4; x < 16; ++x) {
      page.grey.set(x, y, 60);
      page.ink.set(x, y, 0);
    }
  }
  page.grey.set(8, 5, 255);
  page.ink.set(8, 5, 255);
  return page;
}

TEST(ReversedBlocks, ABlockTurnsDarkOnLightInkAndGrey) {
  PreparedPage page = barPage();
  invertBlocks(page, {{4, 2, 16, 8}});
  EXPECT_EQ(page.ink.at(8, 5), 0) << "the letter is ink";
  EXPECT_EQ(page.grey.at(8, 5), 0) << "as dark as it was light";
  EXPECT_EQ(page.ink.at(5, 3), 255) << "the ground is paper";
  EXPECT_EQ(page.grey.at(5, 3), 255);
  EXPECT_EQ(page.ink.at(2, 3), 255) << "outside the block as before";
  EXPECT_EQ(page.grey.at(2, 3), 255);
}

TEST(ReversedBlocks, BlocksAreClippedAndOverlapsInvertedOnce) {
  PreparedPage page = barPage();
  invertBlocks(page, {{4, 2, 12, 8}, {10, 2, 16, 8}, {-5, -5, 0, 30}, {18, 9, 40, 40}});
  for (int x = 4; x < 16; ++x) {
    EXPECT_EQ(page.ink.at(x, 3), 255) << x;
    EXPECT_EQ(page.grey.at(x, 3), 255) << x;
  }
  EXPECT_EQ(page.ink.at(19, 9), 0) << "the clipped corner block inverted paper to ink";
  PreparedPage empty;
  invertBlocks(empty, {{0, 0, 5, 5}});
  EXPECT_TRUE(empty.ink.empty());
}

}  // namespace
}  // namespace quillmark
