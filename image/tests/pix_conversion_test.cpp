// The word-at-a-time copies between GreyImage and PIX, checked pixel by pixel against
// Leptonica's own accessors, and the histogram against Leptonica's.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/pix_conversion.h"

namespace quillmark {
namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Levels of every kind, ink and paper among them, in no pattern a word boundary hides.
GreyImage scrambled(int width, int height) {
  GreyImage image(width, height);
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(width * 31 + height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const std::uint8_t level = static_cast<std::uint8_t>(state >> 24);
      // Every other row paper of light greys, now and then one pixel just dark enough
      // to be ink, so that whole words of paper and words of one ink pixel occur.
      if (y % 2 == 1) {
        image.set(x, y, x == (y * 7) % (width + 3) ? 127 : static_cast<std::uint8_t>(128 | level));
      } else {
        image.set(x, y, (state >> 8) % 3 == 0 ? level : 255);
      }
    }
  }
  return image;
}

// Sides around Leptonica's word edges: 4 grey pixels a word, 32 binary ones.
const int kSides[][2] = {{1, 1},  {3, 2},  {4, 3},  {5, 1},   {31, 3},
                         {32, 2}, {33, 4}, {67, 5}, {130, 7}, {96, 9}};

TEST(PixConversionTest, GreyAndInkPixHoldEveryPixelOfTheImage) {
  for (const auto& side : kSides) {
    const GreyImage image = scrambled(side[0], side[1]);
    PixPtr grey(greyToPix(image));
    PixPtr ink(inkToPix(image));
    ASSERT_TRUE(grey && ink);
    EXPECT_EQ(pixGetDepth(grey.get()), 8);
    EXPECT_EQ(pixGetDepth(ink.get()), 1);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        l_uint32 level = 0, bit = 0;
        pixGetPixel(grey.get(), x, y, &level);
        pixGetPixel(ink.get(), x, y, &bit);
        ASSERT_EQ(level, image.at(x, y)) << side[0] << "x" << side[1] << " at " << x << "," << y;
        ASSERT_EQ(bit, image.at(x, y) < 128 ? 1u : 0u) << side[0] << "x" << side[1];
      }
    }
    // The padding past the last pixel is blank, as Leptonica's own operations expect.
    l_int32 count = 0;
    pixCountPixels(ink.get(), &count, nullptr);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) dark += image.at(x, y) < 128;
    }
    EXPECT_EQ(count, dark);
  }
}

TEST(PixConversionTest, PixBackToGreyGivesLevelsOrInkOnPaper) {
  for (const auto& side : kSides) {
    const GreyImage image = scrambled(side[0], side[1]);
    PixPtr grey(greyToPix(image));
    PixPtr ink(inkToPix(image));
    ASSERT_TRUE(grey && ink);
    const GreyImage levels = pixToGrey(grey.get());
    const GreyImage binary = pixToGrey(ink.get());
    ASSERT_EQ(levels.width(), image.width());
    ASSERT_EQ(binary.height(), image.height());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        ASSERT_EQ(levels.at(x, y), image.at(x, y));
        ASSERT_EQ(binary.at(x, y), image.at(x, y) < 128 ? 0 : 255);
      }
    }
  }
  PixPtr colour(pixCreate(5, 3, 32));
  ASSERT_TRUE(colour);
  EXPECT_TRUE(pixToGrey(colour.get()).empty());
}

// What the reading path made of a 32-bit page before: Leptonica's grey, then copied.
GreyImage leptonicaGrey(PIX* rgb) {
  PixPtr grey(pixConvertTo8(rgb, 0));
  return grey ? pixToGrey(grey.get()) : GreyImage();
}

void expectSameLevels(const GreyImage& ours, const GreyImage& theirs, const char* what) {
  ASSERT_EQ(ours.width(), theirs.width()) << what;
  ASSERT_EQ(ours.height(), theirs.height()) << what;
  std::size_t differ = 0;
  const std::size_t size = static_cast<std::size_t>(ours.width()) * ours.height();
  for (std::size_t i = 0; i < size; ++i) differ += ours.data()[i] != theirs.data()[i];
  EXPECT_EQ(differ, 0u) << what;
}

TEST(PixConversionTest, RgbToGreyGivesLeptonicasLevelForEveryColour) {
  // All 2^24 colours, each with another fourth byte, which must not count.
  PixPtr every(pixCreate(4096, 4096, 32));
  ASSERT_TRUE(every);
  l_uint32* pixels = pixGetData(every.get());
  for (std::uint32_t colour = 0; colour < (1u << 24); ++colour) {
    pixels[colour] = (colour << 8) | ((colour * 37u) & 0xFF);
  }
  expectSameLevels(rgbPixToGrey(every.get()), leptonicaGrey(every.get()), "every colour");

  // Runs of one colour broken at odd places, and a colour that differs only in its
  // fourth byte, on sides around the word edges.
  for (const auto& side : kSides) {
    PixPtr page(pixCreate(side[0], side[1], 32));
    ASSERT_TRUE(page);
    std::uint32_t state = 99u + static_cast<std::uint32_t>(side[0]);
    for (int y = 0; y < side[1]; ++y) {
      for (int x = 0; x < side[0]; ++x) {
        state = state * 1664525u + 1013904223u;
        const l_uint32 colour = state % 5 == 0 ? state & 0xFFFFFF00u : 0xFFFFFF00u;
        pixSetPixel(page.get(), x, y, colour | (state >> 28));
      }
    }
    const std::string what = std::to_string(side[0]) + "x" + std::to_string(side[1]);
    expectSameLevels(rgbPixToGrey(page.get()), leptonicaGrey(page.get()), what.c_str());
  }

  for (const int depth : {1, 8, 16, 24}) {
    PixPtr other(pixCreate(5, 3, depth));
    ASSERT_TRUE(other) << depth;
    EXPECT_TRUE(rgbPixToGrey(other.get()).empty()) << depth;
  }
}

TEST(PixConversionTest, HistogramCountsWhatLeptonicaCounts) {
  for (const auto& side : kSides) {
    PixPtr grey(greyToPix(scrambled(side[0], side[1])));
    ASSERT_TRUE(grey);
    for (int factor : {1, 2, 3}) {
      const std::vector<double> counts = greyHistogram(grey.get(), factor);
      NUMA* theirs = pixGetGrayHistogram(grey.get(), factor);
      ASSERT_NE(theirs, nullptr);
      ASSERT_EQ(counts.size(), static_cast<std::size_t>(numaGetCount(theirs)));
      for (int level = 0; level < numaGetCount(theirs); ++level) {
        l_float32 count = 0;
        numaGetFValue(theirs, level, &count);
        EXPECT_EQ(counts[level], count)
            << side[0] << "x" << side[1] << " factor " << factor << " level " << level;
      }
      numaDestroy(&theirs);
    }
  }
  // A page of paper with a few marks: long runs of one word, broken here and there.
  GreyImage paper(157, 6);
  for (int i = 0; i < 12; ++i) paper.set((i * 37) % 157, i % 6, static_cast<std::uint8_t>(i * 20));
  PixPtr blank(greyToPix(paper));
  ASSERT_TRUE(blank);
  NUMA* theirs = pixGetGrayHistogram(blank.get(), 1);
  ASSERT_NE(theirs, nullptr);
  const std::vector<double> counts = greyHistogram(blank.get(), 1);
  ASSERT_EQ(counts.size(), 256u);
  for (int level = 0; level < 256; ++level) {
    l_float32 count = 0;
    numaGetFValue(theirs, level, &count);
    EXPECT_EQ(counts[level], count) << "paper, level " << level;
  }
  numaDestroy(&theirs);
  EXPECT_EQ(counts[255], 157 * 6 - 12);

  PixPtr binary(pixCreate(8, 8, 1));
  ASSERT_TRUE(binary);
  EXPECT_TRUE(greyHistogram(binary.get(), 1).empty());
  PixPtr grey(greyToPix(scrambled(8, 8)));
  EXPECT_TRUE(greyHistogram(grey.get(), 0).empty());
}

}  // namespace
}  // namespace quillmark
