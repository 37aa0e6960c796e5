#include "reader/faint_tails.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// Pixels [x, x + w) x [y, y + h) of `page` at `level`.
void paint(GreyImage& page, int x, int y, int w, int h, int level) {
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) page.set(c, r, static_cast<std::uint8_t>(level));
  }
}

TEST(FaintTailBelow, FindsTheGreyOfACommasTailUnderItsHeadAndNothingUnderAPeriod) {
  // A page read 3 times enlarged: a dot of ink 9 x 9 at (30, 30), level 40, its grey edge
  // a page pixel (3 rows) under it at 200.
  const Box dot{30, 30, 39, 39};
  const struct {
    const char* name;
    int x, w;       // the columns of grey below the edge
    int rowsBelow;  // from the dot's ink, in enlarged pixels: 3 is the second page pixel
    int level;      // its grey
    bool tail;
  } cases[] = {
      {"a tail of light grey in the dot's columns", 33, 3, 3, 215, true},
      {"a tail as dark as the head", 30, 4, 3, 40, true},
      {"a period: nothing past its grey edge", 33, 3, 3, 255, false},
      {"paper all but white", 33, 3, 3, 245, false},
      {"grey only beside the dot (a bracket's foot)", 24, 5, 3, 120, false},
      {"grey in the dot's outer columns only (a brace's foot)", 30, 2, 3, 120, false},
      {"grey a page pixel further down (the next line)", 33, 3, 6, 120, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(80, 80);
    paint(page, 30, 30, 9, 9, 40);
    paint(page, 30, 39, 9, 3, 200);
    paint(page, c.x, dot.bottom + c.rowsBelow, c.w, 3, c.level);
    EXPECT_EQ(faintTailBelow(page, dot, 3), c.tail);
  }
}

TEST(FaintTailBelow, EmptyBoxesPaperAndTheImageEdgeHoldNoTail) {
  GreyImage page(20, 20);
  EXPECT_FALSE(faintTailBelow(page, Box{5, 5, 5, 9}, 2));  // empty
  EXPECT_FALSE(faintTailBelow(page, Box{5, 5, 9, 9}, 2));  // paper: no contrast
  paint(page, 5, 14, 4, 6, 0);
  EXPECT_FALSE(faintTailBelow(page, Box{5, 14, 9, 20}, 2));  // below it, outside: white
  EXPECT_FALSE(faintTailBelow(page, Box{5, 14, 9, 18}, 0));  // no enlargement
}

TEST(BlurredCommaHead, AHeadTallerThanAPeriodHangingAPixelLowIsAComma) {
  // A line of x-height 13, baseline 60, letters 13 tall; the dot at index 3 is `h` tall and
  // ends at `bottom`.
  const auto line = [](int h, int bottom) {
    std::vector<Box> boxes;
    for (int i = 0; i < 7; ++i) {
      boxes.push_back(i == 3 ? Box{10 * i, bottom - h, 10 * i + 4, bottom}
                             : Box{10 * i, 47, 10 * i + 8, 60});
    }
    return boxes;
  };
  const struct {
    const char* name;
    std::vector<Box> boxes;
    bool comma;
  } cases[] = {
      {"a comma's head, 5 tall, a pixel low", line(5, 61), true},
      {"two pixels low", line(6, 62), true},
      {"a period, 4 tall, a pixel low", line(4, 61), false},
      {"a head 5 tall on the baseline", line(5, 60), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(blurredCommaHead(c.boxes, 3, 60, 13), c.comma);
  }
  EXPECT_FALSE(blurredCommaHead(line(5, 61), 7, 60, 13));  // no such glyph
  // Letters stepping down a pixel: the dot sits on its neighbours.
  std::vector<Box> drifting = line(5, 61);
  for (int i = 4; i < 7; ++i) drifting[i].top += 1, drifting[i].bottom += 1;
  for (int i = 0; i < 3; ++i) drifting[i].top += 1, drifting[i].bottom += 1;
  EXPECT_FALSE(blurredCommaHead(drifting, 3, 60, 13));
}

TEST(FadedDotAbove, FindsAGreySpotOverAStemAndNothingInItsOwnEdgeOrBesideIt) {
  // A stem of ink 3 x 20 at (40, 40), level 30; x-height 20.
  const Box stem{40, 40, 43, 60};
  const struct {
    const char* name;
    int x, y, w, h;  // a spot of grey
    int level;
    bool dot;
  } cases[] = {
      {"a faded dot 5 rows up", 40, 32, 3, 3, 140, true},
      {"a dot a column to the right", 42, 32, 3, 3, 140, true},
      {"a dot as dark as the stem, at the reach's end", 40, 26, 2, 2, 30, true},
      {"grey as light as noise", 40, 32, 3, 3, 220, false},
      {"the stem's own grey edge, the row above it", 40, 39, 3, 1, 60, false},
      {"beyond the reach, 0.8 x-heights up", 40, 22, 3, 3, 60, false},
      {"beside the stem", 46, 32, 3, 3, 60, false},
      {"a single dark pixel (noise)", 41, 32, 1, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(80, 80);
    paint(page, 40, 40, 3, 20, 30);
    paint(page, c.x, c.y, c.w, c.h, c.level);
    EXPECT_EQ(fadedDotAbove(page, stem, 20), c.dot);
  }
}

TEST(FadedDotAbove, EmptyBoxesPaperAndThePageTopHoldNoDot) {
  GreyImage page(20, 20);
  EXPECT_FALSE(fadedDotAbove(page, Box{5, 5, 5, 15}, 10));  // empty
  EXPECT_FALSE(fadedDotAbove(page, Box{5, 5, 8, 15}, 10));  // paper: no contrast
  paint(page, 5, 0, 3, 10, 0);
  EXPECT_FALSE(fadedDotAbove(page, Box{5, 0, 8, 10}, 10));  // above the page: white
  EXPECT_FALSE(fadedDotAbove(page, Box{5, 0, 8, 10}, 0));   // no x-height
}

// A line read 3 times enlarged, x-height 15, baseline 60: letters 15 tall with the
// dot at index 3 between them.
std::vector<Box> lineWithDot(int dotBottom, int drift = 0) {
  std::vector<Box> boxes;
  for (int i = 0; i < 7; ++i) {
    const int bottom = 60 + drift * i;
    boxes.push_back(i == 3 ? Box{20 * i, dotBottom - 6, 20 * i + 6, dotBottom}
                           : Box{20 * i, bottom - 15, 20 * i + 14, bottom});
  }
  return boxes;
}

TEST(HangsBelowItsNeighbours, AShortTailDropsAPixelBelowTheLetterEitherSide) {
  const struct {
    const char* name;
    std::vector<Box> boxes;
    std::size_t dot;
    bool hangs;
  } cases[] = {
      {"a period on the baseline", lineWithDot(60), 3, false},
      {"a period an enlarged pixel low", lineWithDot(61), 3, false},
      {"a comma two enlarged pixels low", lineWithDot(62), 3, true},
      {"a comma a page pixel low", lineWithDot(63), 3, true},
      // The line's letters step down a pixel each: the dot sits on its neighbours.
      {"a period on a line turned a little", lineWithDot(63, 1), 3, false},
      {"a line of the dot alone", {Box{10, 57, 16, 63}}, 0, false},
      {"no such glyph", lineWithDot(63), 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hangsBelowItsNeighbours(c.boxes, c.dot, 60, 15, 3), c.hangs);
  }
  // Marks beside it (quotes, a period) are no neighbours: they end above or on it.
  std::vector<Box> quoted = lineWithDot(62);
  quoted[2] = Box{40, 42, 44, 48};
  quoted[4] = Box{80, 42, 84, 48};
  EXPECT_TRUE(hangsBelowItsNeighbours(quoted, 3, 60, 15, 3));
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
