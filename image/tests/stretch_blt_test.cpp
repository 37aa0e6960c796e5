/*
 * Checks how CImage::StretchBlt scales, clips and refuses, by comparing whole targets pixel by
 * pixel with expected row-major lists. A test fills the fixture's source first, then either calls
 * blit, which prepares a grey target and copies the whole source, or takes a device context itself
 * to choose the rectangles. Results are read back through pixels, so stray writes fail a test as
 * surely as wrong colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/cimage.h"

namespace quillmark {
namespace {

// Builds a width x height image from a row-major list of colour values.
void fill(CImage& image, int width, int height, const std::vector<ColorRef>& colors) {
  // ASSERT_TRUE needs a void function, hence the output parameter; a failure leaves only this
  // helper, and the calling test runs on.
  ASSERT_TRUE(image.Create(width, height, 24));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixel(x, y, colors[y * width + x]);
}

std::vector<ColorRef> pixels(const CImage& image) {
  std::vector<ColorRef> out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) out.push_back(image.GetPixel(x, y));
  return out;
}

class StretchBltTest : public ::testing::Test {
 protected:
  // Copies the whole source onto the top-left destWidth x destHeight of a grey target.
  std::vector<ColorRef> blit(int targetWidth, int targetHeight, int destWidth, int destHeight) {
    // EXPECT rather than ASSERT, because this method returns a value. The source must be filled
    // before the call, as its size sets the source rectangle.
    EXPECT_TRUE(target.Create(targetWidth, targetHeight, 24));
    for (int y = 0; y < targetHeight; ++y)
      for (int x = 0; x < targetWidth; ++x) target.SetPixel(x, y, kGrey);
    ImageDC* dc = target.GetDC();
    EXPECT_TRUE(source.StretchBlt(dc, 0, 0, destWidth, destHeight, 0, 0, source.GetWidth(),
                                  source.GetHeight(), kSrcCopy));
    target.ReleaseDC();
    return pixels(target);
  }

  // Differs from the colours the tests draw, so an untouched target pixel can be told from a
  // written one.
  static constexpr ColorRef kGrey = 0x808080;
  CImage source;
  CImage target;
};

TEST_F(StretchBltTest, ShrinkingAndsMergedPixelsSoInkSurvives) {
  // 4 x 2 onto 2 x 1: each destination pixel merges a 2 x 2 block.
  fill(source, 4, 2,
       {0xFFFFFF, 0xFF00FF, 0xFFFFFF, 0xFFFFFF,  //
        0xFFFF0F, 0xFFFFFF, 0xFFFFFF, 0x000000});
  // The left block gives 0xFFFFFF & 0xFF00FF & 0xFFFF0F & 0xFFFFFF = 0xFF000F; in the right one a
  // single black pixel turns the result black.
  EXPECT_EQ(blit(3, 2, 2, 1), (std::vector<ColorRef>{0xFF000F, 0x000000, kGrey,  //
                                                     kGrey, kGrey, kGrey}));
}

TEST_F(StretchBltTest, GrowingRepeatsPixels) {
  fill(source, 2, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0x123456});
  EXPECT_EQ(blit(5, 5, 4, 4),
            (std::vector<ColorRef>{0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, kGrey,  //
                                   0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, kGrey,  //
                                   0xFF0000, 0xFF0000, 0x123456, 0x123456, kGrey,  //
                                   0xFF0000, 0xFF0000, 0x123456, 0x123456, kGrey,  //
                                   kGrey,    kGrey,    kGrey,    kGrey,    kGrey}));
}

TEST_F(StretchBltTest, EachAxisScalesOnItsOwn) {
  // 4 wide, 1 high onto 2 wide, 3 high: columns merge in pairs, the row repeats.
  fill(source, 4, 1, {0xF0F0F0, 0x0FFFFF, 0x333333, 0x111111});
  // 0xF0F0F0 & 0x0FFFFF = 0x00F0F0 and 0x333333 & 0x111111 = 0x111111.
  EXPECT_EQ(blit(2, 3, 2, 3), (std::vector<ColorRef>{0x00F0F0, 0x111111,  //
                                                     0x00F0F0, 0x111111,  //
                                                     0x00F0F0, 0x111111}));
}

TEST_F(StretchBltTest, SourceRectangleOffsetAndClipping) {
  fill(source, 3, 3,
       {1, 2, 3,  //
        4, 5, 6,  //
        7, 8, 9});
  ASSERT_TRUE(target.Create(2, 2, 24));
  ImageDC* dc = target.GetDC();
  // Source rectangle from (1, 1), 2 x 2, placed at (1, 1): only (1, 1) lies inside.
  EXPECT_TRUE(source.StretchBlt(dc, 1, 1, 2, 2, 1, 1, 2, 2, kSrcCopy));
  // The 5 is the source pixel at (1, 1); the zeros are the target as Create left it.
  EXPECT_EQ(pixels(target), (std::vector<ColorRef>{0, 0, 0, 5}));
  // Source pixels outside the source take no part: the rectangle from (2, 2) holds just 9.
  EXPECT_TRUE(source.StretchBlt(dc, 0, 0, 1, 1, 2, 2, 2, 2, kSrcCopy));
  // The 5 from the first call stays, since this one covers only (0, 0).
  EXPECT_EQ(pixels(target), (std::vector<ColorRef>{9, 0, 0, 5}));
  target.ReleaseDC();
}

TEST_F(StretchBltTest, CopyWithinOneImageReadsTheOriginal) {
  fill(source, 3, 1, {1, 2, 3});
  ImageDC* dc = source.GetDC();
  EXPECT_TRUE(source.StretchBlt(dc, 1, 0, 2, 1, 0, 0, 2, 1, kSrcCopy));
  source.ReleaseDC();
  // Copying in place from left to right would read the 1 just written and give 1, 1, 1.
  EXPECT_EQ(pixels(source), (std::vector<ColorRef>{1, 1, 2}));
}

TEST_F(StretchBltTest, RefusesWhatItCannotDraw) {
  fill(source, 2, 2, {1, 2, 3, 4});
  ASSERT_TRUE(target.Create(2, 2, 24));
  ImageDC* dc = target.GetDC();
  EXPECT_FALSE(source.StretchBlt(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, kSrcCopy));
  // A raster operation other than kSrcCopy is refused, as are the zero and negative sizes below.
  EXPECT_FALSE(source.StretchBlt(dc, 0, 0, 2, 2, 0, 0, 2, 2, 0x00EE0086));
  EXPECT_FALSE(source.StretchBlt(dc, 0, 0, 0, 2, 0, 0, 2, 2, kSrcCopy));
  EXPECT_FALSE(source.StretchBlt(dc, 0, 0, 2, -2, 0, 0, 2, 2, kSrcCopy));
  EXPECT_FALSE(source.StretchBlt(dc, 0, 0, 2, 2, 0, 0, 0, 2, kSrcCopy));
  CImage empty;
  EXPECT_FALSE(empty.StretchBlt(dc, 0, 0, 2, 2, 0, 0, 2, 2, kSrcCopy));
  target.ReleaseDC();
  // The refused calls must also leave the target untouched.
  EXPECT_EQ(pixels(target), (std::vector<ColorRef>{0, 0, 0, 0}));
}

TEST_F(StretchBltTest, HugeSourceRectangleStaysCheap) {
  fill(source, 2, 1, {0x0F0F0F, 0xF0F0FF});
  ASSERT_TRUE(target.Create(1, 1, 24));
  ImageDC* dc = target.GetDC();
  // Only two source pixels exist, so the result is 0x0F0F0F & 0xF0F0FF = 0x00000F; visiting the
  // whole rectangle would take 4 * 10^18 steps.
  EXPECT_TRUE(source.StretchBlt(dc, 0, 0, 1, 1, 0, 0, 2000000000, 2000000000, kSrcCopy));
  target.ReleaseDC();
  EXPECT_EQ(target.GetPixel(0, 0), 0x00000Fu);
}

}  // namespace
}  // namespace quillmark
