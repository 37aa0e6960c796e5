#include "image/page_preparation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "image/grey_degrade.h"
#include "image/ink_components.h"
#include "image/tests/page_fixture.h"

namespace quillmark {
namespace {

using testing_support::BoxRows;

// Pixels where the prepared ink and the ideal drawing disagree.
int inkMismatches(const GreyImage& ink, const BoxRows& rows) {
  int wrong = 0;
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      wrong += (ink.at(x, y) < 128) != rows.ink(x + 0.5, y + 0.5);
    }
  }
  return wrong;
}

int inkPixels(const GreyImage& ink) {
  int count = 0;
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) count += ink.at(x, y) < 128;
  }
  return count;
}

TEST(PagePreparation, BinarisesWhateverTheLevelsOfInkAndPaper) {
  const BoxRows rows;
  int idealInk = 0;
  for (int y = 0; y < rows.height(); ++y) {
    for (int x = 0; x < rows.width(); ++x) idealInk += rows.ink(x + 0.5, y + 0.5);
  }
  std::mt19937 noise(7);
  struct Case {
    const char* name;
    int ink;
    std::function<int(int, int)> paper;
    bool inverted;
  };
  const Case cases[] = {
      {"black on white", 0, [](int, int) { return 255; }, false},
      {"grey text", 110, [](int, int) { return 250; }, false},
      {"low contrast", 140, [](int, int) { return 225; }, false},
      {"tinted, uneven paper", 90, [](int x, int) { return 170 + x / 8; }, false},
      {"noisy paper", 60, [&](int, int) { return 215 + static_cast<int>(noise() % 25); }, false},
      {"light on dark", 235, [](int, int) { return 30; }, true},
      {"light on mid grey", 250, [](int, int) { return 100; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedPage prepared = preparePage(rows.draw(0.0, c.ink, c.paper));
    EXPECT_EQ(prepared.inverted, c.inverted);
    EXPECT_EQ(prepared.ink.width(), rows.width());
    EXPECT_EQ(prepared.ink.height(), rows.height());
    EXPECT_LT(inkMismatches(prepared.ink, rows), idealInk / 50);
    EXPECT_GE(prepared.grey.at(2, 2), 240) << "paper levelled to white";
  }
}

TEST(PagePreparation, TextOnDarkPaperThatIsMostOfThePageIsNotInverted) {
  // Dark text on grey paper: the paper is the lighter level and most of the page.
  const BoxRows rows;
  const PreparedPage prepared = preparePage(rows.draw(0.0, 20, [](int, int) { return 120; }));
  EXPECT_FALSE(prepared.inverted);
  EXPECT_LT(inkMismatches(prepared.ink, rows), inkPixels(prepared.ink) / 50 + 1);
}

TEST(PagePreparation, RotatesSkewAway) {
  const BoxRows rows;
  for (double degrees : {-12.0, -4.0, -1.0, 1.0, 3.0, 5.0, 9.0}) {  // a photo is often turned more
    SCOPED_TRACE(degrees);
    const PreparedPage prepared = preparePage(rows.draw(degrees, 0, [](int, int) { return 255; }));
    EXPECT_NEAR(std::fabs(prepared.skewDegrees), std::fabs(degrees), 0.3);
    // Level again: each line's boxes share their rows, so few rows hold ink.
    int inkRows = 0;
    for (int y = 0; y < prepared.ink.height(); ++y) {
      bool any = false;
      for (int x = 0; x < prepared.ink.width() && !any; ++x) any = prepared.ink.at(x, y) < 128;
      inkRows += any;
    }
    EXPECT_LE(inkRows, rows.lines * (rows.glyphHeight + 3));
  }
  const PreparedPage level = preparePage(rows.draw(0.0, 0, [](int, int) { return 255; }));
  EXPECT_EQ(level.skewDegrees, 0.0);
}

// The page as a scanner or renderer gives it: each pixel the share of ink over 4 x 4
// points of it, ink black on white, the whole rotated by `degrees`.
GreyImage antialiased(const BoxRows& rows, double degrees) {
  GreyImage page(rows.width(), rows.height());
  const double a = degrees * 3.14159265358979 / 180.0;
  const double cx = rows.width() / 2.0, cy = rows.height() / 2.0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      int inked = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double dx = x + (sx + 0.5) / 4 - cx, dy = y + (sy + 0.5) / 4 - cy;
          inked += rows.ink(cx + dx * std::cos(a) - dy * std::sin(a),
                            cy + dx * std::sin(a) + dy * std::cos(a));
        }
      }
      page.set(x, y, static_cast<std::uint8_t>(255 - inked * 255 / 16));
    }
  }
  return page;
}

TEST(PagePreparation, TurningTheSkewAwayKeepsStrokesAsThinAsDrawn) {
  // Hollow boxes of one-pixel strokes, three pixels apart, antialiased and turned: the
  // skew is found to a few hundredths of a degree, and after the turn back (which
  // interpolates) the strokes are about as wide as drawn, no box broken or joined to
  // its neighbour.
  BoxRows rows;
  rows.stroke = 1;
  rows.gap = 3;
  rows.glyphWidth = 14;
  rows.glyphHeight = 18;
  int idealInk = 0;
  for (int y = 0; y < rows.height(); ++y) {
    for (int x = 0; x < rows.width(); ++x) idealInk += rows.ink(x + 0.5, y + 0.5);
  }
  for (double degrees : {-3.0, -1.0, 1.0, 1.5, 2.0, 4.0}) {
    SCOPED_TRACE(degrees);
    const PreparedPage prepared = preparePage(antialiased(rows, degrees));
    EXPECT_NEAR(prepared.skewDegrees, degrees, 0.08);
    EXPECT_NEAR(inkPixels(prepared.ink), idealInk, idealInk * 0.08);
    EXPECT_EQ(findInkComponents(prepared.ink).size(),
              static_cast<std::size_t>(rows.lines * rows.glyphs));
  }
}

TEST(PagePreparation, APageWithoutContrastHasNoInk) {
  std::mt19937 noise(3);
  GreyImage blank(300, 200, 230);
  GreyImage noisy(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) noisy.set(x, y, static_cast<std::uint8_t>(220 + noise() % 21));
  }
  for (const GreyImage* page : {&blank, &noisy}) {
    const PreparedPage prepared = preparePage(*page);
    EXPECT_EQ(inkPixels(prepared.ink), 0);
    EXPECT_EQ(prepared.ink.width(), 300);
  }
  EXPECT_TRUE(preparePage(GreyImage()).ink.empty());
}

TEST(PagePreparation, EnlargesWithinTheSizeLimit) {
  GreyImage page(3, 2, 200);
  page.set(0, 0, 0);
  const GreyImage twice = enlargePage(page, 2);
  EXPECT_EQ(twice.width(), 6);
  EXPECT_EQ(twice.height(), 4);
  EXPECT_EQ(twice.at(0, 0), 0);
  EXPECT_EQ(twice.at(5, 3), 200);
  EXPECT_TRUE(enlargePage(page, 0).empty());
  EXPECT_TRUE(enlargePage(GreyImage(), 2).empty());
  EXPECT_TRUE(enlargePage(GreyImage(40000, 1), 2).empty());
  EXPECT_TRUE(enlargePage(GreyImage(5000, 4000), 2).empty());
}

// A line of small text: a dozen copies of a glyph-like shape `pitch` pixels apart, each
// part a block of rows whose columns have the given levels (on black ink and white paper;
// mapped onto `ink` and `paper`).
struct Block {
  int left, top, bottom;
  std::vector<int> columns;
};

GreyImage smallTextLine(const std::vector<Block>& shape, int ink, int paper, int pitch = 12) {
  constexpr int kCopies = 12;
  GreyImage page(20 + kCopies * pitch, 30, static_cast<std::uint8_t>(paper));
  for (int copy = 0; copy < kCopies; ++copy) {
    for (const Block& block : shape) {
      for (std::size_t c = 0; c < block.columns.size(); ++c) {
        const int level = paper - (255 - block.columns[c]) * (paper - ink) / 255;
        for (int y = block.top; y < block.bottom; ++y) {
          page.set(10 + copy * pitch + block.left + static_cast<int>(c), y,
                   static_cast<std::uint8_t>(level));
        }
      }
    }
  }
  return page;
}

TEST(PagePreparation, SmallTextReadEnlargedKeepsLettersAPixelApartApart) {
  // Stems a pixel wide with grey edges. Enlarged, the page's threshold is light (its ink
  // is mostly grey) and a light or mid-grey column between two stems is ink: prepared as
  // an enlarged page, such a gap opens, a darker hairline does not, nor a light neck that
  // holds a small piece (the ball of an r).
  const std::vector<int> stem{80, 30, 80};
  struct Case {
    const char* name;
    std::vector<Block> shape;
    std::size_t partsEach;  // components of one copy, prepared as enlarged
  };
  const Case cases[] = {
      {"two letters, a light grey column apart",
       {{0, 10, 18, stem}, {3, 10, 18, {170}}, {4, 10, 18, stem}},
       2},
      {"two letters, a mid-grey column apart",
       {{0, 10, 18, stem}, {3, 10, 18, {150}}, {4, 10, 18, stem}},
       2},
      {"a hairline between two stems",
       {{0, 10, 18, stem}, {3, 10, 18, {130}}, {4, 10, 18, stem}},
       1},
      {"a small piece on a light neck",
       {{0, 10, 18, stem}, {3, 10, 12, {170}}, {4, 10, 12, stem}},
       1},
  };
  const std::pair<int, int> levels[] = {{0, 255}, {110, 250}, {140, 225}};
  for (const Case& c : cases) {
    for (const auto& level : levels) {
      SCOPED_TRACE(std::string(c.name) + ", ink " + std::to_string(level.first) + " on " +
                   std::to_string(level.second));
      const GreyImage enlarged = enlargePage(smallTextLine(c.shape, level.first, level.second), 2);
      // Prepared as a page of its own, every copy is one component.
      EXPECT_EQ(findInkComponents(preparePage(enlarged).ink).size(), 12u);
      const PreparedPage prepared = preparePage(enlarged, 2);
      EXPECT_EQ(findInkComponents(prepared.ink).size(), 12 * c.partsEach);
      EXPECT_EQ(prepared.ink.width(), enlarged.width());
    }
  }
}

TEST(PagePreparation, AnEnlargedPageKeepsItsInkBeforeTheGapsWereCutWhenAsked) {
  // Two stems a light grey column apart: cut in two on the enlarged page, whole in the ink
  // kept from before the cut, which holds every pixel of the cut ink and those of the gap.
  const std::vector<int> stem{80, 30, 80};
  const GreyImage line =
      smallTextLine({{0, 10, 18, stem}, {3, 10, 18, {170}}, {4, 10, 18, stem}}, 0, 255);
  const GreyImage enlarged = enlargePage(line, 2);
  const PreparedPage prepared = preparePage(enlarged, 2, true);
  EXPECT_EQ(findInkComponents(prepared.ink).size(), 24u);
  ASSERT_EQ(prepared.uncutInk.width(), prepared.ink.width());
  ASSERT_EQ(prepared.uncutInk.height(), prepared.ink.height());
  EXPECT_EQ(findInkComponents(prepared.uncutInk).size(), 12u);
  int cutOpen = 0;
  for (int y = 0; y < prepared.ink.height(); ++y) {
    for (int x = 0; x < prepared.ink.width(); ++x) {
      if (prepared.ink.at(x, y) == 0) {
        EXPECT_EQ(prepared.uncutInk.at(x, y), 0) << x << "," << y;
      }
      if (prepared.ink.at(x, y) != 0 && prepared.uncutInk.at(x, y) == 0) ++cutOpen;
    }
  }
  EXPECT_GT(cutOpen, 0);

  // Not asked for, or nothing cut (a page at its own size): none kept.
  for (const PreparedPage& none : {preparePage(enlarged, 2), preparePage(line, 1, true)}) {
    EXPECT_TRUE(none.uncutInk.empty());
    EXPECT_TRUE(none.lightInk.empty());
  }
}

TEST(PagePreparation, AnEnlargedPageKeepsAHairlineAtTheLighterThreshold) {
  // Two solid stems joined at the top by a hairline lighter than the page's threshold
  // (an n whose shoulder is a light grey): apart in the page's ink, one glyph in the
  // ink kept at the lighter threshold. The stems stand too far apart for the hairline
  // to be a gap.
  const std::vector<int> stem{0, 0, 0};
  const GreyImage line = smallTextLine(
      {{0, 10, 18, stem}, {3, 10, 11, std::vector<int>(6, 175)}, {9, 10, 18, stem}}, 0, 255, 16);
  const GreyImage enlarged = enlargePage(line, 2);
  const PreparedPage prepared = preparePage(enlarged, 2, true);
  EXPECT_EQ(findInkComponents(prepared.ink).size(), 24u);
  ASSERT_EQ(prepared.lightInk.width(), prepared.ink.width());
  ASSERT_EQ(prepared.lightInk.height(), prepared.ink.height());
  EXPECT_EQ(findInkComponents(prepared.lightInk).size(), 12u);
}

TEST(PagePreparation, ABlurredPageKeepsLettersTheBlurJoinedApart) {
  // Stems two pixels wide drawn sharp, then blurred as a scan blurs (a Gaussian of about
  // a pixel and a quarter): the page's ink is mostly grey, its threshold light, and the
  // three pixels of paper between two stems fill with a grey darker than it. On such a
  // page the light valley is cut open; a hairline between the stems, darker than the
  // gap, is not, nor a light neck holding a small piece (the ball of an r). Drawn sharp,
  // each shape is left as it is.
  const std::vector<int> stem{0, 0};
  struct Case {
    const char* name;
    std::vector<Block> shape;
    bool blurred;
    std::size_t partsEach;  // components of one copy, prepared
  };
  const Case cases[] = {
      {"two letters three pixels apart, blurred", {{0, 8, 20, stem}, {5, 8, 20, stem}}, true, 2},
      {"a hairline between two stems, blurred",
       {{0, 8, 20, stem}, {2, 8, 20, {255, 60, 255}}, {5, 8, 20, stem}},
       true,
       1},
      {"a small piece on a light neck, blurred",
       {{0, 8, 20, stem}, {2, 8, 11, {200, 200, 200}}, {5, 8, 11, stem}},
       true,
       1},
      {"two letters three pixels apart, sharp", {{0, 8, 20, stem}, {5, 8, 20, stem}}, false, 2},
      {"a grey bridge between two stems, sharp",
       {{0, 8, 20, stem}, {2, 8, 20, {110, 110, 110}}, {5, 8, 20, stem}},
       false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page = smallTextLine(c.shape, 0, 255, 16);
    if (c.blurred) blur(page, 3);
    const PreparedPage prepared = preparePage(page);
    EXPECT_EQ(findInkComponents(prepared.ink).size(), 12 * c.partsEach);
    EXPECT_EQ(prepared.ink.width(), page.width());
  }
}

TEST(InkComponents, EachComponentHasItsOwnPixels) {
  // An L and a dot inside its box: two components, the dot not in the L's mask.
  GreyImage page(20, 20);
  for (int y = 2; y < 15; ++y) page.set(3, y, 0);
  for (int x = 3; x < 12; ++x) page.set(x, 14, 0);
  page.set(8, 8, 0);
  page.set(19, 19, 0);  // on the corner: kept
  std::vector<InkComponent> found = findInkComponents(page);
  ASSERT_EQ(found.size(), 3u);
  std::sort(found.begin(), found.end(),
            [](const InkComponent& a, const InkComponent& b) { return a.pixels > b.pixels; });
  const InkComponent& ell = found[0];
  EXPECT_EQ(ell.left, 3);
  EXPECT_EQ(ell.top, 2);
  EXPECT_EQ(ell.width, 9);
  EXPECT_EQ(ell.height, 13);
  EXPECT_EQ(ell.pixels, 13 + 8);
  EXPECT_TRUE(ell.inkAt(3, 2));
  EXPECT_FALSE(ell.inkAt(8, 8));
  EXPECT_TRUE(found[1].inkAt(8, 8) || found[2].inkAt(8, 8));
  EXPECT_TRUE(found[1].inkAt(19, 19) || found[2].inkAt(19, 19));
  EXPECT_TRUE(findInkComponents(GreyImage(5, 5)).empty());
}

}  // namespace
}  // namespace quillmark
