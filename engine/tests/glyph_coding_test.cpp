/*
 * Pins down both ends of the network's coding: how a glyph image becomes input values and how
 * output values become a character. The table tests fix which character each class index stands
 * for, and the decoding cases build on that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/character_table.h"
#include "engine/decode_output.h"
#include "engine/glyph_encoder.h"
#include "engine/tests/test_support.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::kBlack;
using testing_support::kWhite;

TEST(CharacterTableTest, WholeTableInOrder) {
  const std::string expected =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+=\\/[]?.<>*@#$%^&{}";
  ASSERT_EQ(expected.size(), 81u);
  for (int i = 0; i < 81; ++i) EXPECT_EQ(CharacterTable(i), expected[i]) << i;
}

// 81 is the first index past the table; the int limits show that no index, however far out, reads
// outside it.
TEST(CharacterTableTest, EveryOtherIndexIsTilde) {
  for (int index :
       {81, 82, 1000, -1, -81, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    EXPECT_EQ(CharacterTable(index), '~') << index;
  }
}

TEST(GlyphEncoderTest, PlainImages) {
  CImage white, black;
  fillImage(white, 16, 16, kWhite);
  fillImage(black, 16, 16, kBlack);
  EXPECT_EQ(GlyphEncoder(white), vadov::Vector(256, 1.0));
  EXPECT_EQ(GlyphEncoder(black), vadov::Vector(256, 0.0));
  CImage empty;
  EXPECT_TRUE(GlyphEncoder(empty).empty());
}

// The black pixel at (2, 0) lands at index 2 and the one at (0, 1) at index 1 * 3 + 0 = 3. The
// image is neither square nor symmetric, so swapped axes or a flipped direction would give another
// vector.
TEST(GlyphEncoderTest, RowsTopDownEachLeftToRight) {
  CImage image;
  fillImage(image, 3, 2, kWhite);
  image.SetPixel(2, 0, kBlack);
  image.SetPixel(0, 1, kBlack);
  EXPECT_EQ(GlyphEncoder(image), (vadov::Vector{1.0, 1.0, 0.0, 0.0, 1.0, 1.0}));
}

// The value depends on the mean channel alone: 383 / 765 is just above one half and 382 / 765 just
// below. Pure red sums to 255 and is dark, while cyan sums to 510 and is light.
TEST(GlyphEncoderTest, LightFromAChannelSumOf383) {
  struct Case {
    ColorRef color;
    double value;
  };
  auto rgb = [](ColorRef r, ColorRef g, ColorRef b) { return r | (g << 8) | (b << 16); };
  const Case cases[] = {
      {rgb(127, 128, 128), 1.0},  // s = 383
      {rgb(127, 127, 128), 0.0},  // s = 382
      {rgb(255, 0, 0), 0.0},
      {rgb(0, 255, 255), 1.0},
  };
  for (const Case& c : cases) {
    CImage image;
    fillImage(image, 1, 1, c.color);
    EXPECT_EQ(GlyphEncoder(image), vadov::Vector{c.value}) << std::hex << c.color;
  }
}

// A candidate lies strictly between 0.3 and 0.95, and the one nearest to 0.9 wins; with no
// candidate the answer is '~'. For 0.92 against 0.87 the distances are 0.02 and 0.03, so index 3
// gives 'd'.
TEST(DecodeOutputTest, Cases) {
  // The default rest of 0.1 lies below the candidate range, so only the listed values compete.
  // Listed indexes must be below `size`, as v[...] is not checked; cases that reach past 79
  // therefore pass 90.
  auto with = [](std::initializer_list<std::pair<int, double>> values, double rest = 0.1,
                 std::size_t size = 80) {
    vadov::Vector v(size, rest);
    for (const auto& p : values) v[p.first] = p.second;
    return v;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    vadov::Vector outputs;
    char expected;
  };
  const Case cases[] = {
      {"all 0.1", with({}), '~'},
      {"all 0.9", with({}, 0.9), 'a'},
      {"0.96 is no candidate", with({{5, 0.96}, {9, 0.5}}), 'j'},
      {"0.95 is no candidate", with({{5, 0.95}}), '~'},
      {"tie: lower index", with({{10, 0.85}, {20, 0.85}}), 'k'},
      {"nearest to 0.9, not largest", with({{3, 0.94}, {4, 0.9}}), 'e'},
      {"above 0.9 can win", with({{3, 0.92}, {4, 0.87}}), 'd'},
      {"0.3 exactly", with({{2, 0.3}}), '~'},
      {"0.31", with({{2, 0.31}}), 'c'},
      {"NaN", with({{1, nan}}), '~'},
      {"class 79", with({{79, 0.9}}), '{'},
      {"outputs past 79 ignored", with({{80, 0.9}, {81, 0.9}}, 0.1, 90), '~'},
      {"past 79 cannot beat", with({{7, 0.5}, {85, 0.9}}, 0.1, 90), 'h'},
      {"short vector", with({{2, 0.9}}, 0.1, 3), 'c'},
      {"empty vector", vadov::Vector(), '~'},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeOutput(c.outputs), c.expected) << c.what;
}

}  // namespace
}  // namespace quillmark
