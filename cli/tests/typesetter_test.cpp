/*
 * Sets short texts with a real font and checks the page against what the typesetter reports about
 * it. A Typesetter must open a font before typeset can fill a TypesetPage, which holds the grey
 * image and one PlacedCharacter for each character, with its box, baseline and coverage. Most
 * tests compare the two sides: boxes are scanned in the image for ink, and pages set in different
 * styles are compared with each other. Positions are checked to within a pixel, since boxes lie on
 * whole pixels.
 */
#include "cli/typesetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillmark {
namespace cli {
namespace {

// The build must define QUILLMARK_FONT_DIR as a string naming the directory that holds this font.
const std::string kSans = std::string(QUILLMARK_FONT_DIR) + "/DejaVuSans.ttf";

// Sums darkness rather than counting dark pixels: white (255) adds nothing and black adds 255, so
// a stroke that only gains grey at its edges still raises the total.
long inkOf(const TypesetPage& page) {
  long sum = 0;
  for (int y = 0; y < page.grey.height(); ++y) {
    for (int x = 0; x < page.grey.width(); ++x) sum += 255 - page.grey.at(x, y);
  }
  return sum;
}

// Every character is reported in order; spaces have no box; boxes stand on their line's
// baseline and hold the ink drawn for them.
TEST(Typesetter, ReportsWhereEveryCharacterWent) {
  Typesetter typesetter;
  std::string error;
  ASSERT_TRUE(typesetter.open(kSans, 20, error)) << error;
  EXPECT_NEAR(typesetter.xHeight(), 11, 1);  // DejaVu Sans: 0.55 em
  TypesetPage page;
  ASSERT_TRUE(typesetter.typeset({"Tx ,p", "l"}, TypesetStyle{}, page, error)) << error;
  // Five characters on the first line and one on the second: the line break itself is not
  // reported, so the expected codes are simply both lines joined.
  ASSERT_EQ(page.characters.size(), 6u);
  const std::string text = "Tx ,pl";
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(page.characters[i].code, static_cast<std::uint32_t>(text[i]));
  EXPECT_TRUE(page.characters[2].box.empty());
  const PlacedCharacter& x = page.characters[1];
  EXPECT_NEAR(x.box.bottom, x.baseline, 1);
  EXPECT_NEAR(x.box.top, x.baseline - x.xHeight, 1);
  // Rows count downwards, so a larger bottom is lower on the page. The same holds for the baseline
  // of 'l' on the second line.
  EXPECT_GT(page.characters[3].box.bottom, x.baseline);      // the comma dips below
  EXPECT_GT(page.characters[4].box.bottom, x.baseline + 2);  // p's descender
  EXPECT_LT(page.characters[0].box.right, page.characters[4].box.left);
  EXPECT_GT(page.characters[5].baseline, x.baseline);
  for (const PlacedCharacter& placed : page.characters) {
    if (placed.box.empty()) continue;
    EXPECT_EQ(placed.coverage.size(),
              static_cast<std::size_t>(placed.box.width() * placed.box.height()));
    int darkest = 255;
    // Boxes are half-open: right and bottom are the first column and row outside, which is why
    // width times height equals the coverage size.
    for (int y = placed.box.top; y < placed.box.bottom; ++y) {
      for (int x = placed.box.left; x < placed.box.right; ++x)
        darkest = std::min<int>(darkest, page.grey.at(x, y));
    }
    EXPECT_LT(darkest, 100) << static_cast<char>(placed.code);
  }
}

// A line drawn at 24 px and halved stands where one drawn at 12 px would: the x-height
// and baseline at half, every character's box holding all of its ink (no ink is left
// outside the boxes) and its coverage marking the darkest pixel of its box.
TEST(Typesetter, HalvedPageKeepsEveryCharacterInItsBox) {
  Typesetter large, small;
  std::string error;
  ASSERT_TRUE(large.open(kSans, 24, error)) << error;
  ASSERT_TRUE(small.open(kSans, 12, error)) << error;
  TypesetPage drawn;
  ASSERT_TRUE(large.typeset({"Tx ,pl", "gap"}, TypesetStyle{}, drawn, error)) << error;
  const TypesetPage half = halvedPage(drawn);
  // Halving rounds up, so an odd last column or row keeps a pixel of its own: 101 columns become
  // 51.
  EXPECT_EQ(half.grey.width(), (drawn.grey.width() + 1) / 2);
  EXPECT_EQ(half.grey.height(), (drawn.grey.height() + 1) / 2);
  ASSERT_EQ(half.characters.size(), drawn.characters.size());
  // Marks each pixel covered by at least one box, so that the last loop can look for ink that
  // halving moved outside all of them.
  std::vector<bool> inBox(static_cast<std::size_t>(half.grey.width()) * half.grey.height());
  for (std::size_t i = 0; i < half.characters.size(); ++i) {
    const PlacedCharacter& placed = half.characters[i];
    EXPECT_EQ(placed.code, drawn.characters[i].code);
    EXPECT_EQ(placed.line, drawn.characters[i].line);
    EXPECT_NEAR(placed.xHeight, small.xHeight(), 1);
    if (placed.box.empty()) {
      // A box may be empty after halving only if it was empty before, as for the space; a small
      // mark such as the comma must not vanish.
      EXPECT_TRUE(drawn.characters[i].box.empty());
      continue;
    }
    if (placed.code == 'x') {
      EXPECT_NEAR(placed.box.bottom, placed.baseline, 1);
    }
    ASSERT_EQ(placed.coverage.size(),
              static_cast<std::size_t>(placed.box.width() * placed.box.height()));
    int darkest = 255, darkestCover = 0;
    for (int y = placed.box.top; y < placed.box.bottom; ++y) {
      for (int x = placed.box.left; x < placed.box.right; ++x) {
        inBox[static_cast<std::size_t>(y) * half.grey.width() + x] = true;
        // Coverage is stored row by row from the box's own top left corner, so page coordinates
        // are shifted by the box before indexing.
        const int cover =
            placed.coverage[static_cast<std::size_t>(y - placed.box.top) * placed.box.width() +
                            (x - placed.box.left)];
        if (half.grey.at(x, y) < darkest) {
          darkest = half.grey.at(x, y);
          darkestCover = cover;
        }
      }
    }
    EXPECT_LT(darkest, 160) << static_cast<char>(placed.code);
    EXPECT_GT(darkestCover, 0) << static_cast<char>(placed.code);
  }
  for (int y = 0; y < half.grey.height(); ++y) {
    for (int x = 0; x < half.grey.width(); ++x) {
      if (!inBox[static_cast<std::size_t>(y) * half.grey.width() + x]) {
        // Exactly 255 is asked for: even a faint grey fringe outside the boxes fails.
        EXPECT_EQ(half.grey.at(x, y), 255) << x << "," << y;
      }
    }
  }
}

TEST(Typesetter, StrokeWeightChangesTheInk) {
  Typesetter typesetter;
  std::string error;
  ASSERT_TRUE(typesetter.open(kSans, 24, error));
  long ink[3];
  // In rising order from thinner to thicker, with 0.0 as the unchanged face, so both comparisons
  // below must be strict.
  const double weights[] = {-0.6, 0.0, 1.0};
  for (int i = 0; i < 3; ++i) {
    TypesetStyle style;
    style.embolden = weights[i];
    TypesetPage page;
    ASSERT_TRUE(typesetter.typeset({"Hamburgefonts"}, style, page, error));
    ink[i] = inkOf(page);
  }
  EXPECT_LT(ink[0], ink[1]);
  EXPECT_LT(ink[1], ink[2]);
}

// Tracking moves every character after the first by that many pixels per character
// before it; set tighter, neighbours touch.
TEST(Typesetter, TrackingMovesEachCharacterByItsPlaceOnTheLine) {
  Typesetter typesetter;
  std::string error;
  ASSERT_TRUE(typesetter.open(kSans, 24, error)) << error;
  const std::string text = "rnmo";
  TypesetPage plain;
  ASSERT_TRUE(typesetter.typeset({text}, TypesetStyle{}, plain, error)) << error;
  ASSERT_EQ(plain.characters.size(), text.size());
  for (double tracking : {-3.0, -1.5, 2.0}) {
    SCOPED_TRACE(tracking);
    TypesetStyle style;
    style.tracking = tracking;
    TypesetPage page;
    ASSERT_TRUE(typesetter.typeset({text}, style, page, error)) << error;
    ASSERT_EQ(page.characters.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      // At -1.5 the fourth character moves by 3 * -1.5 = -4.5 pixels and the first stays put.
      // Subtracting the plain page removes the font's own advances from the comparison.
      EXPECT_NEAR(page.characters[i].box.left - plain.characters[i].box.left, i * tracking, 1.0)
          << text[i];
      // Tracking may only shift glyphs; a changed width would mean that they were scaled or
      // clipped.
      EXPECT_EQ(page.characters[i].box.width(), plain.characters[i].box.width()) << text[i];
    }
  }
  TypesetStyle tight;
  tight.tracking = -3.0;
  TypesetPage page;
  ASSERT_TRUE(typesetter.typeset({text}, tight, page, error)) << error;
  for (std::size_t i = 1; i < text.size(); ++i) {
    EXPECT_GT(plain.characters[i].box.left, plain.characters[i - 1].box.right) << text[i];
    // As right is exclusive, equal values already mean that no blank column is left between the
    // two boxes.
    EXPECT_LE(page.characters[i].box.left, page.characters[i - 1].box.right) << text[i];
  }
}

// Which characters the open font can draw: what training checks before it sets a ligature.
TEST(Typesetter, KnowsWhichCharactersItsFontHas) {
  Typesetter typesetter;
  EXPECT_FALSE(typesetter.hasGlyph('a'));  // no font open yet
  std::string error;
  ASSERT_TRUE(typesetter.open(kSans, 12, error)) << error;
  const struct {
    std::uint32_t code;
    // The last two cases must be refused: 0x10FFFD is a private-use code point, and 0 stands for
    // no character.
    bool has;
  } cases[] = {{'a', true}, {'~', true}, {0xFB01, true} /* fi */, {0x10FFFD, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(typesetter.hasGlyph(c.code), c.has) << c.code;
}

TEST(Typesetter, Errors) {
  Typesetter typesetter;
  std::string error;
  TypesetPage page;
  EXPECT_FALSE(typesetter.typeset({"a"}, TypesetStyle{}, page, error));
  EXPECT_EQ(error, "no font open");
  EXPECT_FALSE(typesetter.open("/no/such.ttf", 12, error));
  // The message has to name the path, so that a user can see which font failed.
  EXPECT_NE(error.find("/no/such.ttf"), std::string::npos);
  EXPECT_FALSE(typesetter.open(kSans, 3, error));
  // A failed open must not spoil the object: the same typesetter opens the font at 12 px after a
  // bad path and a refused size of 3 px.
  ASSERT_TRUE(typesetter.open(kSans, 12, error));
  EXPECT_FALSE(typesetter.typeset({std::string(20000, 'W')}, TypesetStyle{}, page, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
