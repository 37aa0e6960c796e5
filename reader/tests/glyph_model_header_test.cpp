// The seam headers stand on their own.
#include "reader/glyph_model.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace reader {
namespace {

TEST(GreyImage, ReadsOutsideAsGivenAndIgnoresWritesOutside) {
  GreyImage image(3, 2, 200);
  image.set(1, 1, 7);
  image.set(5, 5, 0);
  EXPECT_EQ(image.at(1, 1), 7);
  EXPECT_EQ(image.at(0, 0), 200);
  EXPECT_EQ(image.at(-1, 0), 255);
  EXPECT_EQ(image.at(3, 0, 0), 0);
  EXPECT_TRUE(GreyImage(0, 5).empty());
  EXPECT_EQ(GreyImage(-2, 5).width(), 0);
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
