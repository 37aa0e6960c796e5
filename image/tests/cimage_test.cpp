/*
 * Checks the life of a CImage: null when new, black after Create, null again after Destroy or a
 * refused Create. Between those states the tests cover channel order, access outside the bounds
 * and the counted drawing context. Each test builds its own images, so none depends on another's
 * order.
 */
#include "image/cimage.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(CImageTest, NewImageIsNull) {
  CImage image;
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.GetDC(), nullptr);
  EXPECT_EQ(image.GetPixel(0, 0), kInvalidColor);
}

TEST(CImageTest, CreateMakesEveryPixelBlack) {
  CImage image;
  ASSERT_TRUE(image.Create(16, 16, 24));
  EXPECT_FALSE(image.IsNull());
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(image.GetPixel(x, y), 0u) << x << "," << y;
}

TEST(CImageTest, CreateRefusesBadArguments) {
  struct Case {
    int width, height, bits;
  };
  // 8193 by 8193 is refused although each side is well under the 65535 accepted below, so the
  // limit is not on the sides alone.
  const Case cases[] = {{0, 5, 24}, {5, 0, 24},     {-1, 5, 24},    {5, -3, 24},     {5, 5, 0},
                        {5, 5, 23}, {65536, 1, 24}, {1, 65536, 24}, {8193, 8193, 24}};
  for (const Case& c : cases) {
    CImage image;
    // Starts from a valid image, so the null check shows that a refused Create also drops the
    // earlier pixels.
    ASSERT_TRUE(image.Create(2, 2, 24));
    EXPECT_FALSE(image.Create(c.width, c.height, c.bits))
        << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_TRUE(image.IsNull());
  }
}

TEST(CImageTest, CreateAcceptsTheCapAndEveryDepth) {
  CImage image;
  EXPECT_TRUE(image.Create(65535, 1, 24));
  // Create runs again on an image that already holds pixels, with no Destroy between.
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    ASSERT_TRUE(image.Create(3, 2, bits)) << bits;
    EXPECT_EQ(image.GetPixel(2, 1), 0u);
  }
}

TEST(CImageTest, PixelChannelsAreRedGreenBlueFromTheLowBits) {
  CImage image;
  ASSERT_TRUE(image.Create(3, 2, 24));
  image.SetPixel(2, 1, 0xFF123456);  // bits above 23 are not a channel
  EXPECT_EQ(image.GetPixel(2, 1), 0x123456u);
  EXPECT_EQ(image.GetPixel(1, 1), 0u);
  EXPECT_EQ(image.GetPixel(2, 0), 0u);
}

TEST(CImageTest, PixelsOutsideAreInvalidAndIgnored) {
  CImage image;
  ASSERT_TRUE(image.Create(3, 2, 24));
  // One step past each edge: x runs 0 to 2 and y 0 to 1.
  const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
  for (const auto& p : outside) {
    image.SetPixel(p[0], p[1], 0xFFFFFF);
    EXPECT_EQ(image.GetPixel(p[0], p[1]), kInvalidColor);
  }
  // A write at (3, 0) that ran on into the next row would show at (0, 1).
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetPixel(x, y), 0u);
}

TEST(CImageTest, DrawingContextIsCounted) {
  CImage image;
  ASSERT_TRUE(image.Create(2, 2, 24));
  ImageDC* first = image.GetDC();
  ASSERT_NE(first, nullptr);
  // The second call returns the same context but counts again, so two releases are needed.
  EXPECT_EQ(image.GetDC(), first);
  image.ReleaseDC();
  // Still selected after one of two releases: a copy into it works.
  CImage source;
  ASSERT_TRUE(source.Create(1, 1, 24));
  source.SetPixel(0, 0, 0xABCDEF);
  EXPECT_TRUE(source.StretchBlt(first, 0, 0, 1, 1, 0, 0, 1, 1));
  EXPECT_EQ(image.GetPixel(0, 0), 0xABCDEFu);
  image.ReleaseDC();
  image.ReleaseDC();  // an extra release is harmless
}

TEST(CImageTest, DestroyReleasesPixelsAndContext) {
  CImage image;
  ASSERT_TRUE(image.Create(4, 4, 24));
  ASSERT_NE(image.GetDC(), nullptr);
  image.Destroy();
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(image.GetPixel(0, 0), kInvalidColor);
  // A release after Destroy must do no harm, and the image must still be usable by Create.
  image.ReleaseDC();
  ASSERT_TRUE(image.Create(1, 1, 24));
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
}

}  // namespace
}  // namespace quillmark
