#include "image/grey_degrade.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillmark {
namespace {

// Paper with one black square in the middle.
GreyImage square() {
  GreyImage image(24, 24);
  for (int y = 8; y < 16; ++y) {
    for (int x = 8; x < 16; ++x) image.set(x, y, 0);
  }
  return image;
}

long darkness(const GreyImage& image) {
  long sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) sum += 255 - image.at(x, y);
  }
  return sum;
}

TEST(GreyDegrade, GammaAndContrastMapLevels) {
  GreyImage image(3, 1);
  image.set(0, 0, 0);
  image.set(1, 0, 128);
  GreyImage darker = image;
  applyGamma(darker, 2.0);
  EXPECT_EQ(darker.at(0, 0), 0);
  EXPECT_EQ(darker.at(1, 0), 64);
  EXPECT_EQ(darker.at(2, 0), 255);
  GreyImage same = image;
  applyGamma(same, 1.0);
  EXPECT_EQ(same.at(1, 0), 128);
  setContrast(image, 220, 60);
  EXPECT_EQ(image.at(0, 0), 60);
  EXPECT_EQ(image.at(2, 0), 220);
  EXPECT_EQ(image.at(1, 0), 140);
}

// Blur spreads ink without adding or losing much of it; the corners stay paper.
TEST(GreyDegrade, BlurSpreadsInk) {
  GreyImage image = square();
  blur(image, 2);
  EXPECT_GT(image.at(7, 12), 0);
  EXPECT_LT(image.at(7, 12), 255);
  EXPECT_EQ(image.at(0, 0), 255);
  EXPECT_NEAR(darkness(image), darkness(square()), darkness(square()) / 50);
}

// Halving averages each 2 x 2 block (rounded); an odd edge counts white beyond the
// image; the ink's total darkness is kept to within the rounding.
TEST(GreyDegrade, HalveAveragesBlocks) {
  GreyImage image(5, 3);
  const std::uint8_t levels[3][5] = {
      {0, 0, 100, 200, 10}, {0, 0, 50, 50, 10}, {255, 0, 255, 255, 0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) image.set(x, y, levels[y][x]);
  }
  const GreyImage half = halve(image);
  ASSERT_EQ(half.width(), 3);
  ASSERT_EQ(half.height(), 2);
  struct Case {
    int x, y, level;
  } cases[] = {{0, 0, 0},
               {1, 0, 100},
               {2, 0, (10 + 255 + 10 + 255 + 2) / 4},
               {0, 1, (255 + 0 + 255 + 255 + 2) / 4},
               {1, 1, 255},
               {2, 1, (0 + 255 * 3 + 2) / 4}};
  for (const Case& c : cases) EXPECT_EQ(half.at(c.x, c.y), c.level) << c.x << "," << c.y;
  const GreyImage squareHalf = halve(square());
  EXPECT_EQ(squareHalf.width(), 12);
  EXPECT_NEAR(4 * darkness(squareHalf), darkness(square()), 4 * 12 * 12 / 2);
  EXPECT_TRUE(halve(GreyImage()).empty());
}

// Noise is the seed's: the same seed, the same image; another seed, another image.
TEST(GreyDegrade, NoiseFollowsTheSeed) {
  GreyImage a = square(), b = square(), c = square();
  addNoise(a, 10, 42);
  addNoise(b, 10, 42);
  addNoise(c, 10, 43);
  int changed = 0, differ = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      EXPECT_EQ(a.at(x, y), b.at(x, y));
      changed += a.at(x, y) != square().at(x, y);
      differ += a.at(x, y) != c.at(x, y);
    }
  }
  EXPECT_GT(changed, 100);
  EXPECT_GT(differ, 100);
}

// A horizontal bar turned counter-clockwise rises to the right; the size stays.
TEST(GreyDegrade, RotateTurnsAboutTheCentre) {
  GreyImage image(60, 30);
  for (int x = 5; x < 55; ++x) image.set(x, 15, 0);
  GreyImage same = image;
  rotate(same, 0.0);
  EXPECT_EQ(same.at(30, 15), 0);
  rotate(image, 5.0);
  EXPECT_EQ(image.width(), 60);
  EXPECT_EQ(image.height(), 30);
  auto darkestRow = [&image](int x) {
    int row = 0;
    for (int y = 0; y < image.height(); ++y) {
      if (image.at(x, y) < image.at(x, row)) row = y;
    }
    return row;
  };
  EXPECT_LT(darkestRow(52), darkestRow(8) - 2);
  EXPECT_EQ(image.at(0, 0), 255);
}

TEST(GreyDegrade, JpegKeepsTheSizeAndRoughlyTheLevels) {
  GreyImage image = square();
  ASSERT_TRUE(jpegRoundTrip(image, 30));
  EXPECT_EQ(image.width(), 24);
  EXPECT_EQ(image.height(), 24);
  EXPECT_LT(image.at(12, 12), 60);
  EXPECT_GT(image.at(1, 1), 200);
  GreyImage empty;
  EXPECT_TRUE(jpegRoundTrip(empty, 50));
}

}  // namespace
}  // namespace quillmark
