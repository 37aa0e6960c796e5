#include "reader/page_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::drawWords;
using testing::fill;
using testing::frame;

constexpr int kBaseline = 100;

// A line "ooo ool", the mark under test 4 columns after it, then "oo" 30 columns further:
// the glyphs the mark makes and the number of components in its first glyph.
struct MarkCase {
  const char* name;
  std::function<void(GreyImage&, int x)> draw;  // draws at column x, returns nothing
  int glyphs;                                   // glyphs the mark makes
  int parts;                                    // components in its first glyph
};

TEST(PageLayout, MergesThePartsOfOneGlyphAndKeepsSeparateMarksApart) {
  const int b = kBaseline;
  const MarkCase cases[] = {
      {"i", [b](GreyImage& p, int x) { fill(p, x, b - 20, 3, 20), fill(p, x, b - 26, 3, 3); }, 1,
       2},
      {"j", [b](GreyImage& p, int x) { fill(p, x, b - 20, 3, 26), fill(p, x, b - 26, 3, 3); }, 1,
       2},
      {"=", [b](GreyImage& p, int x) { fill(p, x, b - 16, 14, 3), fill(p, x, b - 8, 14, 3); }, 1,
       2},
      {"?", [b](GreyImage& p, int x) { frame(p, x, b - 28, 10, 14), fill(p, x + 4, b - 3, 3, 3); },
       1, 2},
      {";", [b](GreyImage& p, int x) { fill(p, x, b - 19, 3, 3), fill(p, x, b - 3, 3, 7); }, 1, 2},
      {":", [b](GreyImage& p, int x) { fill(p, x, b - 19, 3, 3), fill(p, x, b - 3, 3, 3); }, 1, 2},
      {"\"", [b](GreyImage& p, int x) { fill(p, x, b - 28, 3, 8), fill(p, x + 6, b - 28, 3, 8); },
       1, 2},
      {"%",
       [b](GreyImage& p, int x) {
         frame(p, x, b - 27, 7, 8, 2);
         frame(p, x + 8, b - 9, 7, 8, 2);
         for (int r = 0; r < 28; ++r) fill(p, x + 14 - r / 2, b - 28 + r, 2, 1);
       },
       1, 3},
      {"...",
       [b](GreyImage& p, int x) {
         for (int d = 0; d < 3; ++d) fill(p, x + 8 * d, b - 3, 3, 3);
       },
       3, 1},
      {".", [b](GreyImage& p, int x) { fill(p, x, b - 3, 3, 3); }, 1, 1},
      {"speck mid-line", [b](GreyImage& p, int x) { fill(p, x, b - 10, 1, 1); }, 0, 0},
      {"lone dot high up", [b](GreyImage& p, int x) { fill(p, x, b - 26, 2, 2); }, 0, 0},
      {"lone tick high up", [b](GreyImage& p, int x) { fill(p, x, b - 28, 2, 7); }, 1, 1},
      // A curly apostrophe: a round head and a short tail, under half as tall again as wide.
      {"curly apostrophe high up",
       [b](GreyImage& p, int x) { fill(p, x, b - 28, 5, 4), fill(p, x + 2, b - 24, 2, 3); }, 1, 1},
      {"speck on the baseline far from the words",
       [b](GreyImage& p, int x) { fill(p, x + 12, b - 2, 2, 2); }, 0, 0},
      {"period far from the words", [b](GreyImage& p, int x) { fill(p, x + 12, b - 4, 4, 4); }, 1,
       1},
      {"hyphen narrower than half an x-height",
       [b](GreyImage& p, int x) { fill(p, x, b - 12, 8, 2); }, 1, 1},
      {"underscore under a descender",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 3, 25), fill(p, x + 1, b + 6, 16, 2); }, 2, 1},
      {"hyphen of small type read enlarged", [b](GreyImage& p, int x) { fill(p, x, b - 12, 7, 4); },
       1, 1},
      {"dot halfway up with no dot below", [b](GreyImage& p, int x) { fill(p, x, b - 12, 3, 3); },
       0, 0},
      // Small type's comma is half an x-height tall, as tall as a glyph's body, and hangs
      // mostly below the baseline.
      {"comma half an x-height tall", [b](GreyImage& p, int x) { fill(p, x, b - 3, 3, 10); }, 1, 1},
      {"semicolon with a tail half an x-height tall",
       [b](GreyImage& p, int x) { fill(p, x, b - 19, 3, 3), fill(p, x, b - 3, 3, 10); }, 1, 2},
      {"slanted semicolon with a tail half an x-height tall",
       [b](GreyImage& p, int x) { fill(p, x + 4, b - 12, 3, 3), fill(p, x, b - 3, 5, 10); }, 1, 2},
      {"slanted colon",
       [b](GreyImage& p, int x) { fill(p, x + 2, b - 12, 3, 3), fill(p, x, b - 3, 3, 3); }, 1, 2},
      {"slanted semicolon",
       [b](GreyImage& p, int x) { fill(p, x + 3, b - 12, 3, 3), fill(p, x, b - 3, 4, 7); }, 1, 2},
      {"backquote",
       [b](GreyImage& p, int x) {
         for (int r = 0; r < 5; ++r) fill(p, x + r, b - 28 + r, 2, 1);
       },
       1, 1},
      {"piece broken off a letter's foot",
       [b](GreyImage& p, int x) {
         fill(p, x, b - 20, 14, 3), fill(p, x, b - 20, 3, 20), fill(p, x, b - 3, 9, 3);
         fill(p, x + 10, b - 4, 3, 3);  // a blank column from the foot, within the box
       },
       1, 2},
      {"piece broken off a letter's ear",
       [b](GreyImage& p, int x) {
         fill(p, x + 2, b - 24, 3, 24), fill(p, x, b - 20, 9, 2);
         fill(p, x + 6, b - 25, 3, 3);  // above the stem's top, a blank column from it
       },
       1, 2},
      {"dot in a hole of a letter",
       [b](GreyImage& p, int x) { frame(p, x, b - 28, 14, 28), fill(p, x + 4, b - 18, 2, 2); }, 1,
       1},
      {"period tucked under a letter, past its box",
       [b](GreyImage& p, int x) {
         fill(p, x, b - 20, 14, 3), fill(p, x, b - 20, 3, 20);
         fill(p, x + 12, b - 4, 4, 4);
       },
       2, 1},
      {"period under a letter, a gap from its ink",
       [b](GreyImage& p, int x) {
         fill(p, x, b - 20, 14, 3), fill(p, x, b - 20, 3, 20);
         fill(p, x + 8, b - 4, 4, 4);
       },
       2, 1},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(400, 160);
    const int x = drawWords(page, 10, b, "ooo ool");  // 4 columns after the l
    c.draw(page, x);
    drawWords(page, x + 30, b, "oo");
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    EXPECT_EQ(line.baseline, b);
    EXPECT_NEAR(line.xHeight, 20, 1);
    EXPECT_EQ(line.strokeWidth, 3);
    ASSERT_EQ(static_cast<int>(line.glyphs.size()), 8 + c.glyphs);
    if (c.glyphs > 0) {
      EXPECT_EQ(static_cast<int>(line.glyphs[6].parts.size()), c.parts);
      // Only a mark stacked on a letter-sized part may be weighed away by the reader.
      const bool onLetter = std::string("ij?").find(c.name) != std::string::npos;
      EXPECT_EQ(line.glyphs[6].stacked.size(), onLetter ? 1u : 0u);
    }
    for (std::size_t g = 1; g < line.glyphs.size(); ++g) {
      EXPECT_LE(line.glyphs[g - 1].box.left, line.glyphs[g].box.left) << "left to right";
    }
  }
}

TEST(PageLayout, AnIsDotThatBlurFadedToAFewPixelsIsStackedOnItsStem) {
  // Strokes 5 thick, x-height 20 (as blur binarised them): a dot of 3 x 2 is smaller than
  // any mark of such strokes, and alone it is a speck; right above a stem it is the i's
  // dot that blur took most of.
  const int b = kBaseline;
  struct Case {
    const char* name;
    std::function<void(GreyImage&, int x)> draw;  // a letter at column x and a small piece
    int parts;                                    // components of the letter's glyph
  };
  const Case cases[] = {
      {"over the stem, two pixels above it",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 5, 20), fill(p, x + 1, b - 24, 3, 2); }, 2},
      {"over the stem's far side",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 5, 20), fill(p, x + 4, b - 26, 2, 2); }, 2},
      {"a single pixel",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 5, 20), fill(p, x + 2, b - 23, 1, 1); }, 1},
      {"too far above the stem",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 5, 20), fill(p, x + 1, b - 33, 3, 2); }, 1},
      {"beside the stem",
       [b](GreyImage& p, int x) { fill(p, x, b - 20, 5, 20), fill(p, x + 7, b - 24, 3, 2); }, 1},
      {"over a letter wider than half an x-height",
       [b](GreyImage& p, int x) { frame(p, x, b - 20, 14, 20, 5), fill(p, x + 6, b - 24, 3, 2); },
       1},
      {"over the stem of an i run into the letter before it",
       [b](GreyImage& p, int x) {
         fill(p, x, b - 20, 5, 20), fill(p, x, b - 20, 12, 4);  // an r's stem and arm
         fill(p, x + 12, b - 20, 5, 20), fill(p, x + 13, b - 24, 3, 2);
       },
       2},
      {"over the arch of an n",
       [b](GreyImage& p, int x) {
         fill(p, x, b - 20, 5, 20), fill(p, x, b - 20, 17, 4), fill(p, x + 12, b - 20, 5, 20);
         fill(p, x + 7, b - 24, 3, 2);
       },
       1},
      {"over a stem standing above the x-line",
       [b](GreyImage& p, int x) { fill(p, x, b - 28, 5, 28), fill(p, x + 1, b - 32, 3, 2); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(400, 160);
    int x = 10;
    for (int i = 0; i < 5; ++i, x += 18) frame(page, x, b - 20, 14, 20, 5);
    c.draw(page, x);
    for (int i = 0; i < 2; ++i) frame(page, x + 24 + 18 * i, b - 20, 14, 20, 5);
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    EXPECT_EQ(line.strokeWidth, 5);
    EXPECT_EQ(line.xHeight, 20);
    ASSERT_EQ(line.glyphs.size(), 8u);
    EXPECT_EQ(static_cast<int>(line.glyphs[5].parts.size()), c.parts);
    // The reader weighs a dot stacked so, and drops it when the letter reads better bare.
    EXPECT_EQ(line.glyphs[5].stacked.size(), c.parts == 2 ? 1u : 0u);
  }
}

TEST(PageLayout, TheDotOfAnIRunIntoATallerLetterIsStackedOnIt) {
  const int b = kBaseline;
  GreyImage page(300, 160);
  int x = drawWords(page, 10, b, "oo ");
  fill(page, x, b - 28, 3, 28);                                     // the h's stem
  fill(page, x, b - 20, 14, 3), fill(page, x + 11, b - 20, 3, 20);  // its arch
  fill(page, x + 14, b - 20, 3, 20);                                // the i, touching it
  fill(page, x + 14, b - 27, 3, 5);  // the dot, beside the stem's top, above the i
  drawWords(page, x + 30, b, "oo");
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 5u);
  const GlyphCut& hi = layout.lines[0].glyphs[2];
  EXPECT_EQ(hi.parts.size(), 2u);
  EXPECT_EQ(hi.stacked.size(), 1u) << "the reader weighs the dot";
}

// 'fi' with the i's dot run into the f's hook: the dot is the i's, not the f's, so the
// i is not read as an l with the hook's tip; an r after the f (its arm at the top) gets
// nothing.
TEST(PageLayout, TheDotOfAnIRunIntoAnFsHookIsTheIs) {
  const struct {
    const char* name;
    bool armed;  // the letter after the f has an r's arm
  } cases[] = {{"fi", false}, {"fr", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int b = kBaseline;
    GreyImage page(300, 160);
    int x = drawWords(page, 10, b, "oo ");
    fill(page, x, b - 26, 3, 26);      // the f's stem
    fill(page, x - 3, b - 20, 10, 3);  // its crossbar
    fill(page, x, b - 28, 12, 3);      // its hook, on to over the next letter
    const int stem = x + 10;
    fill(page, stem, b - 20, 3, 20);  // the next letter's stem, 1 column past the bar
    if (c.armed) fill(page, stem, b - 20, 8, 3);
    if (!c.armed) fill(page, stem, b - 27, 3, 4);  // the dot, run into the hook's end
    drawWords(page, stem + 14, b, "oo");
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::vector<GlyphCut>& glyphs = layout.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), 6u);
    const GlyphCut& f = glyphs[2];
    const GlyphCut& next = glyphs[3];
    EXPECT_EQ(next.parts.size(), c.armed ? 1u : 2u);
    EXPECT_EQ(f.box.right <= stem, !c.armed) << "the f keeps no ink over the i";
  }
}

TEST(PageLayout, APeriodInAWideCellOfBoldTypeIsKept) {
  // Strokes 5 thick; a period 6 across sits 12 columns from either neighbour, as in a
  // monospaced face, where it is no rounder against the strokes than a speck.
  GreyImage page(300, 60);
  int x = 10;
  for (int i = 0; i < 3; ++i, x += 24) frame(page, x, 20, 20, 20, 5);
  fill(page, x + 8, 34, 6, 6);
  for (int i = 0; i < 2; ++i) frame(page, x + 26 + 24 * i, 20, 20, 20, 5);
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].strokeWidth, 5);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 6u);
  EXPECT_EQ(layout.lines[0].glyphs[3].box.width(), 6);
}

// Small type read enlarged three times: strokes measure 5 pixels, but a period or a colon's
// dot is one page pixel, 3 x 3. Such a dot is a mark on a page read enlarged, a speck at
// the page's own size; smaller than a page pixel, it is a speck either way.
TEST(PageLayout, ADotOfAPagePixelIsAMarkOnAPageReadEnlarged) {
  const struct {
    int enlargement;
    int side;
    bool colon;  // a second dot halfway up
    bool kept;
  } cases[] = {{3, 3, false, true}, {3, 3, true, true},   {1, 3, false, false},
               {1, 3, true, false}, {3, 2, false, false}, {2, 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "enlargement " << c.enlargement << ", side " << c.side
                                      << (c.colon ? ", colon" : ", period"));
    GreyImage page(300, 60);
    int x = 10;
    for (int i = 0; i < 3; ++i, x += 24) frame(page, x, 22, 18, 18, 5);
    fill(page, x - 2, 40 - c.side, c.side, c.side);
    if (c.colon) fill(page, x - 2, 31 - c.side, c.side, c.side);
    for (int i = 0; i < 2; ++i) frame(page, x + 10 + 24 * i, 22, 18, 18, 5);
    const PageLayout layout = layoutPage(page, c.enlargement);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].strokeWidth, 5);
    const std::vector<GlyphCut>& glyphs = layout.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), c.kept ? 6u : 5u);
    if (!c.kept) continue;
    EXPECT_EQ(glyphs[3].box.width(), c.side);
    EXPECT_EQ(glyphs[3].box.bottom, 40);
    EXPECT_EQ(glyphs[3].parts.size(), c.colon ? 2u : 1u);
  }
}

// Small type's apostrophe read enlarged three times is a round dot high up between two
// letters (That's): kept as a glyph of its own when it is a page pixel across or more, a
// speck on a page read at its own size, where a lone quote is a tick taller than wide. Over
// a letter's columns (in the hollow of a tall one, as an i's dot beside the hook of an f
// it ran into) it is no glyph.
TEST(PageLayout, ARoundDotHighUpBetweenLettersIsAGlyphOnAPageReadEnlarged) {
  const struct {
    int enlargement;
    int side;
    bool overLetter;
    bool kept;
  } cases[] = {{3, 6, false, true},
               {3, 4, false, true},
               {1, 6, false, false},
               {2, 4, false, true},
               {3, 6, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "enlargement " << c.enlargement << ", side " << c.side
                                      << (c.overLetter ? ", over a letter" : ""));
    GreyImage page(300, 60);
    int x = 10;
    for (int i = 0; i < 2; ++i, x += 24) frame(page, x, 22, 18, 18, 5);
    if (c.overLetter) {
      frame(page, x, 8, 22, 32, 5);
      fill(page, x + 8, 14, c.side, c.side);
    } else {
      frame(page, x, 22, 18, 18, 5);
      fill(page, x + 20, 12, c.side, c.side);
    }
    x += 24;
    for (int i = 0; i < 2; ++i) frame(page, x + 10 + 24 * i, 22, 18, 18, 5);
    const PageLayout layout = layoutPage(page, c.enlargement);
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::vector<GlyphCut>& glyphs = layout.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), c.kept ? 6u : 5u);
    EXPECT_EQ(layout.lines[0].xHeight, 18);
    if (c.kept) {
      EXPECT_EQ(glyphs[3].box.top, 12);
    }
  }
}

TEST(PageLayout, LinesTopToBottomWithSpecksBetweenThemDropped) {
  GreyImage page(300, 200);
  drawWords(page, 10, 40, "oo lo");
  drawWords(page, 10, 90, "ll oo o");
  fill(page, 60, 62, 2, 2);    // between the lines
  fill(page, 290, 150, 1, 1);  // alone on the page
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].baseline, 40);
  EXPECT_EQ(layout.lines[0].glyphs.size(), 4u);
  EXPECT_EQ(layout.lines[1].baseline, 90);
  EXPECT_EQ(layout.lines[1].glyphs.size(), 5u);
  EXPECT_EQ(layout.lines[1].box.top, 90 - 28);
}

TEST(PageLayout, ALineOfCapitalsTakesTheXHeightOfThePagesOtherLines) {
  GreyImage page(300, 200);
  drawWords(page, 10, 40, "ool oo lo");
  int x = 10;
  for (int i = 0; i < 5; ++i, x += 20) frame(page, x, 90 - 28, 16, 28);  // capitals only
  drawWords(page, 10, 130, "ooo oo");  // short lower case: its own x-height is right
  drawWords(page, 10, 180, "lo ool");
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(layout.lines[0].xHeight, 20);
  EXPECT_EQ(layout.lines[1].xHeight, 20) << "not the capitals' 28";
  EXPECT_EQ(layout.lines[2].xHeight, 20);
  EXPECT_EQ(layout.lines[3].xHeight, 20);
}

// A line alone, more of its glyphs tall than lower case: the flat tops of figures make
// the densest rows near the top, yet the x-height is the lower case's (from the band
// below the figures' tops, or from the short glyphs on the baseline when round figures
// leave no such band). A line of capitals alone keeps its own height.
TEST(PageLayout, ALineOfMostlyFiguresAloneKeepsTheXHeightOfItsLowerCase) {
  const struct {
    const char* name;
    int fives;  // a top bar and a stem
    int zeros;  // a tall frame, as round figures and capitals are
    const char* words;
    int xHeight;
    int domes = 0;         // a frame under a narrow cap: a figure whose top rows are sparse
    bool bracket = false;  // a stem from above the figures to below the baseline
    int shorts = 0;        // marks of three quarters of an x-height on the baseline
  } cases[] = {
      {"figures and lower case", 5, 0, "ooll", 20},
      {"round-topped figures and lower case", 0, 0, "oooo", 20, 8},
      {"round-topped figures and lower case beside a tall bracket", 0, 0, "oooo", 20, 8, true},
      {"lower case and a few short marks on the baseline", 0, 0, "oooooo oooooo l", 20, 0, false,
       3},
      {"figures and a few letters", 7, 0, "oo", 20},
      {"round figures and a few letters", 0, 8, "oo", 20},
      {"lower case alone", 0, 0, "oolo oo", 20},
      {"capitals alone", 0, 5, "", 28},
      {"capitals and one short glyph", 0, 5, "o", 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(420, 80);
    const int b = 50;
    int x = drawWords(page, 10, b, c.words) + 12;
    for (int i = 0; i < c.fives; ++i, x += 18) {
      fill(page, x, b - 28, 14, 3);
      fill(page, x, b - 28, 3, 28);
    }
    for (int i = 0; i < c.zeros; ++i, x += 20) frame(page, x, b - 28, 16, 28);
    for (int i = 0; i < c.domes; ++i, x += 20) {
      frame(page, x, b - 24, 16, 24);
      fill(page, x + 4, b - 28, 8, 4);
    }
    if (c.bracket) fill(page, x, b - 33, 3, 39);
    for (int i = 0; i < c.shorts; ++i, x += 8) fill(page, x, b - 15, 3, 15);
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].baseline, b);
    EXPECT_EQ(layout.lines[0].xHeight, c.xHeight);
  }
}

// A short line of code ('f(x) = [x] + (y)'): brackets and parentheses that span the line
// from above its letters to below the baseline outnumber the letters, and an equals sign
// floats above it; the baseline is still where the letters stand.
TEST(PageLayout, BracketsOutnumberingTheLettersLeaveTheBaselineWithThem) {
  const struct {
    const char* name;
    int brackets;
    int equals;
  } cases[] = {
      {"letters and more brackets", 6, 0},
      {"letters, brackets and equals signs", 5, 2},
      {"letters alone", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(420, 90);
    const int b = 50;
    int x = drawWords(page, 10, b, "lo o") + 12;
    for (int i = 0; i < c.brackets; ++i, x += 12) {
      fill(page, x, b - 33, 3, 39);
      fill(page, x, b - 33, 7, 3);
      fill(page, x, b + 3, 7, 3);
    }
    for (int i = 0; i < c.equals; ++i, x += 20) {
      fill(page, x, b - 16, 14, 3);
      fill(page, x, b - 9, 14, 3);
    }
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].baseline, b);
    EXPECT_EQ(layout.lines[0].xHeight, 20);
  }
}

// 'WARNING! HIGH': capitals span the line, and the bar of the '!' alone ends above the
// baseline; it witnesses nothing.
TEST(PageLayout, ALineOfCapitalsKeepsItsBaselineBesideAnExclamationMark) {
  GreyImage page(420, 80);
  const int b = 50;
  int x = 10;
  for (int i = 0; i < 7; ++i, x += 20) frame(page, x, b - 28, 16, 28);
  fill(page, x, b - 28, 4, 20);  // the bar
  fill(page, x, b - 4, 4, 4);    // its dot
  x += 16;
  for (int i = 0; i < 4; ++i, x += 20) frame(page, x, b - 28, 16, 28);
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].baseline, b);
}

// 'Card ************4821': marks hung from the line's top (asterisks) outnumber its
// letters, and its capitals and figures span it; the baseline and x-line are still the
// letters'.
TEST(PageLayout, MarksHungFromTheTopLeaveTheBaselineWithTheLetters) {
  for (int asterisks : {12, 0}) {
    SCOPED_TRACE(asterisks);
    GreyImage page(520, 80);
    const int b = 50;
    frame(page, 10, b - 28, 16, 28);
    int x = drawWords(page, 30, b, "oo") + 12;
    for (int i = 0; i < asterisks; ++i, x += 14) fill(page, x, b - 28, 10, 14);
    for (int i = 0; i < 4; ++i, x += 20) frame(page, x, b - 28, 16, 28);
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].baseline, b);
    EXPECT_EQ(layout.lines[0].xHeight, 20);
  }
}

// A footnote's figure set above its line ('fell by 8%¹', and before a footnote's text)
// rises past the capitals: it is part of the line, where a short line of small type above
// a line's top stays one.
TEST(PageLayout, AFigureSetAboveALineIsPartOfIt) {
  const struct {
    const char* name;
    int x;      // the raised figures' first column
    int top;    // their top, against the line's capitals at 22
    int count;  // figures, 10 x 12 (ending 16 above the baseline: the x-height's upper half)
    std::size_t lines;
  } cases[] = {
      {"after the line's last word", 185, 12, 1, 1},
      {"before its first word", 10, 12, 1, 1},
      {"in the middle", 67, 13, 1, 1},
      {"a line of small type above", 60, 2, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(280, 90);
    const int b = 50;
    int x = drawWords(page, 26, b, "loo ooo") + 12;
    for (int i = 0; i < 2; ++i, x += 20) frame(page, x, b - 28, 16, 28);
    for (int i = 0; i < c.count; ++i) frame(page, c.x + 12 * i, c.top, 8, 12, 2);
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), c.lines);
    const LayoutLine& line = layout.lines.back();
    EXPECT_EQ(line.baseline, b);
    EXPECT_EQ(line.xHeight, 20);
    const std::size_t glyphs = 8 + (c.lines == 1 ? c.count : 0);
    EXPECT_EQ(line.glyphs.size(), glyphs);
  }
}

// A form's field cut into underscores (ruling.h) runs on past its line's last word
// further than a mark stands from it: every piece joins the line, one glyph each.
TEST(PageLayout, AFormsFieldJoinsItsLineUnderscoreByUnderscore) {
  GreyImage page(500, 90);
  const int b = 50;
  const int x = drawWords(page, 10, b, "lo ool") + 12;
  fill(page, x, b + 2, 200, 2);
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  const LayoutLine& line = layout.lines[0];
  EXPECT_EQ(line.baseline, b);
  EXPECT_EQ(line.xHeight, 20);
  ASSERT_EQ(line.glyphs.size(), 5u + 10u);
  for (std::size_t g = 5; g < line.glyphs.size(); ++g) {
    EXPECT_EQ(line.glyphs[g].box.height(), 2) << g;
    EXPECT_EQ(line.glyphs[g].parts.size(), 1u) << g;
  }
}

// 'Tel 0113 496 0000' among lines of prose: its figures, shorter than its ascender, fill
// the rows from their tops, and its one letter of the lower case is too few to say; it
// takes the x-height of the page's lines of its body.
TEST(PageLayout, ALineMostlyOfFiguresTakesTheXHeightOfThePagesLinesOfItsBody) {
  const struct {
    const char* name;
    int figureHeight;
    int xHeight;
  } cases[] = {
      {"figures well above the x-height", 24, 20},
      {"figures at the x-height", 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(420, 240);
    drawWords(page, 10, 40, "lo ool oo lo");
    int x = drawWords(page, 10, 90, "lo") + 12;
    for (int i = 0; i < 10; ++i, x += 20) frame(page, x, 90 - c.figureHeight, 16, c.figureHeight);
    drawWords(page, 10, 140, "ool oo lool");
    drawWords(page, 10, 190, "oo lo oool");
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 4u);
    EXPECT_EQ(layout.lines[1].baseline, 90);
    EXPECT_EQ(layout.lines[1].xHeight, c.xHeight);
    for (int line : {0, 2, 3}) EXPECT_EQ(layout.lines[line].xHeight, 20);
  }
}

// A list's dash stands a monospaced cell and a space before its line, further out than
// an x-height: it is kept, where a speck there is not.
TEST(PageLayout, AListsDashWellBeforeItsLineIsKept) {
  const struct {
    const char* name;
    int width, height;
    bool kept;
  } cases[] = {
      {"a dash", 12, 3, true},
      {"a speck", 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(300, 80);
    const int b = 50;
    fill(page, 10, b - 12, c.width, c.height);
    drawWords(page, 10 + 12 + 38, b, "ooo oo");
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::vector<GlyphCut>& glyphs = layout.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), c.kept ? 6u : 5u);
    EXPECT_EQ(glyphs[0].box.left, c.kept ? 10 : 60);
  }
}

// A monospaced face's period stands in the middle of its cell, half an x-height from
// its neighbours ('U.S.A.' at 15 px): kept, where a speck further out is not.
TEST(PageLayout, APeriodInTheMiddleOfAMonospacedCellIsKept) {
  const struct {
    int gap;  // blank on each side of a 2 x 2 dot on the baseline (x-height 20)
    bool kept;
  } cases[] = {{11, true}, {15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    GreyImage page(300, 80);
    const int b = 50;
    const int x = drawWords(page, 10, b, "ooo") - 4 + c.gap;
    fill(page, x, b - 2, 2, 2);
    drawWords(page, x + 2 + c.gap, b, "oo");
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].glyphs.size(), c.kept ? 6u : 5u);
  }
}

// A ruled table: its grid, one component whose box holds every cell, gathered the cells'
// text into one line of one glyph; a rule between two columns of text joined their lines.
TEST(PageLayout, RulingIsNoGlyph) {
  GreyImage page(400, 220);
  const int rows[] = {10, 50, 90, 130};
  for (int y : rows) fill(page, 10, y, 300, 1);
  for (int x : {10, 150, 309}) fill(page, x, 10, 1, 121);
  for (int r = 0; r < 3; ++r) {
    drawWords(page, 20, rows[r] + 32, "ooo oo");
    drawWords(page, 160, rows[r] + 32, "oo");
  }
  fill(page, 340, 10, 1, 200);  // a column rule beside the table
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 3u);
  for (const LayoutLine& line : layout.lines) {
    ASSERT_EQ(line.glyphs.size(), 7u);
    for (const GlyphCut& glyph : line.glyphs) EXPECT_LE(glyph.box.width(), 14);
  }
}

TEST(PageLayout, TextTouchingTheEdgesIsKept) {
  GreyImage page(105, 40);
  drawWords(page, 0, 40, "oooo ol");  // left, bottom and right edge
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].glyphs.size(), 6u);
  EXPECT_EQ(layout.lines[0].box.left, 0);
  EXPECT_EQ(layout.lines[0].box.bottom, 40);
  EXPECT_EQ(layout.lines[0].box.right, 105);
  EXPECT_EQ(layout.lines[0].baseline, 40);
}

TEST(PageLayout, NothingOnABlankOrSpeckledPage) {
  GreyImage page(200, 100);
  EXPECT_TRUE(layoutPage(page).lines.empty());
  for (int i = 0; i < 12; ++i) fill(page, 13 * i + 3, 7 * i + 5, 1 + i % 3, 1 + i % 2);
  EXPECT_TRUE(layoutPage(page).lines.empty());
}

TEST(PageLayout, ACutsInkLeavesOutNeighboursReachingIntoItsBox) {
  GreyImage page(60, 40);
  frame(page, 10, 10, 14, 20);
  fill(page, 14, 14, 3, 3);  // a separate dot inside the frame's box
  PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  // Only the frame: the dot is too small to be a glyph of its own and sits inside.
  GlyphCut cut;
  for (std::size_t i = 0; i < layout.components.size(); ++i) {
    if (layout.components[i].width == 14) cut.parts.push_back(static_cast<int>(i));
  }
  ASSERT_EQ(cut.parts.size(), 1u);
  cut.box = inkBox(layout, cut);
  EXPECT_EQ(cut.box.left, 10);
  EXPECT_EQ(cut.box.width(), 14);
  const GreyImage own = cutInk(layout, cut);
  EXPECT_EQ(own.at(0, 0), 0);
  EXPECT_EQ(own.at(5, 5), 255) << "the dot is not the frame's";
  // Columns limit a piece of a split cut.
  cut.fromX = 10;
  cut.toX = 13;
  EXPECT_EQ(inkBox(layout, cut).width(), 3);
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
