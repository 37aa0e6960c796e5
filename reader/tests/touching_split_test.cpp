#include "reader/touching_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "image/ink_components.h"

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::fill;
using testing::frame;

// `count` o-like glyphs 14 wide, 2 apart, joined at the baseline by a thin bar: one
// component.
PageLayout touchingGlyphs(int count) {
  GreyImage page(20 + 16 * count, 60);
  for (int i = 0; i < count; ++i) frame(page, 10 + 16 * i, 20, 14, 20);
  fill(page, 10, 38, 16 * count - 2, 2);
  return layoutPage(page);
}

// Reads a piece as a glyph when it is one glyph's width (give or take the joint's
// columns), and poorly otherwise.
struct FakeNetwork {
  int reads = 0;
  CutReading operator()(const GlyphCut& cut) {
    ++reads;
    CutReading reading;
    reading.classIndex = 0;
    reading.best = std::abs(cut.box.width() - 15) <= 1 ? 0.9 : 0.2;
    reading.second = 0.1;
    return reading;
  }
};

TEST(TouchingSplit, CutsWhereEveryPieceReadsWell) {
  for (int count : {2, 3, 12}) {
    SCOPED_TRACE(count);
    const PageLayout layout = touchingGlyphs(count);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].glyphs.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    FakeNetwork network;
    const GlyphCut& whole = line.glyphs[0];
    const std::vector<ReadCut> pieces =
        splitTouching(layout, line, whole, network(whole), std::ref(network));
    ASSERT_EQ(static_cast<int>(pieces.size()), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(pieces[i].cut.box.left, 10 + 16 * i, 2) << i;
      EXPECT_NEAR(pieces[i].cut.box.width(), 15, 1) << i;
      EXPECT_DOUBLE_EQ(pieces[i].reading.best, 0.9);
    }
    // Bounded: pieces are tried only up to a few glyphs wide, never every pair of cuts.
    const int columns = whole.box.width();
    EXPECT_LT(network.reads, columns * columns / 8);
  }
}

TEST(TouchingSplit, KeepsAGlyphTheNetworkReadsWhole) {
  const PageLayout layout = touchingGlyphs(2);
  const LayoutLine& line = layout.lines[0];
  FakeNetwork network;
  CutReading sure;
  sure.classIndex = 12;
  sure.best = 0.95;  // better than any piece
  const std::vector<ReadCut> pieces =
      splitTouching(layout, line, line.glyphs[0], sure, std::ref(network));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].reading.classIndex, 12);
  EXPECT_EQ(pieces[0].cut.box.width(), line.glyphs[0].box.width());
}

TEST(TouchingSplit, NarrowGlyphsAndRingsAreNotCut) {
  // An o is as wide as the line's glyphs are; its middle columns hold two runs of ink.
  GreyImage page(200, 60);
  const int widths[] = {10, 18, 22, 26};
  for (int i = 0; i < 4; ++i) frame(page, 10 + 40 * i, 20, widths[i], 20);
  const PageLayout layout = layoutPage(page);
  ASSERT_EQ(layout.lines.size(), 1u);
  const LayoutLine& line = layout.lines[0];
  ASSERT_EQ(line.glyphs.size(), 4u);
  ASSERT_EQ(line.xHeight, 20);
  // Widths 0.5, 0.9, 1.1 and 1.3 x-heights; the general rules try from 0.6, the classic
  // ones from 1.2.
  const struct {
    const char* name;
    SplitRules rules;
    std::size_t untried;
  } cases[] = {{"general", generalSplitRules(), 1}, {"classic", classicSplitRules(), 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t g = 0; g < line.glyphs.size(); ++g) {
      SCOPED_TRACE(g);
      FakeNetwork network;
      CutReading unsure;
      unsure.best = 0.1;
      EXPECT_EQ(
          splitTouching(layout, line, line.glyphs[g], unsure, std::ref(network), c.rules).size(),
          1u);
      if (g < c.untried) {
        EXPECT_EQ(network.reads, 0);
      }
    }
  }
}

// A stem with an arm (at the top, as an r's, or at the foot, as a serif) that reaches the
// next glyph, an o-like one; x-height 20. The arm's columns are a long flat stretch of
// one stroke: the glyphs meet at its end, not in its middle.
TEST(TouchingSplit, AnArmReachingTheNextGlyphIsCutWhereItMeetsIt) {
  const struct {
    const char* name;
    int armTop;  // the arm's rows [armTop, armTop + 3)
    int arm;     // its length
  } cases[] = {
      {"an arm at the top", 20, 8},
      {"a long arm at the top", 20, 14},
      {"a serif at the foot", 37, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(120, 60);
    fill(page, 10, 20, 4, 20);           // the stem, columns [10, 14)
    fill(page, 14, c.armTop, c.arm, 3);  // its arm
    const int next = 14 + c.arm;
    frame(page, next, 20, 14, 20);
    const PageLayout layout = layoutPage(page);
    ASSERT_EQ(layout.lines.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    ASSERT_EQ(line.glyphs.size(), 1u);
    ASSERT_EQ(line.xHeight, 20);
    // Reads well the stem with all its arm, and the o.
    const auto network = [next](const GlyphCut& cut) {
      CutReading reading;
      reading.classIndex = cut.box.left == 10 ? 1 : 2;
      const bool stem = cut.box.left == 10 && cut.box.right == next;
      const bool o = cut.box.left == next && cut.box.right == next + 14;
      reading.best = stem || o ? 0.9 : 0.2;
      return reading;
    };
    CutReading whole;
    whole.best = 0.2;
    const std::vector<ReadCut> pieces = splitTouching(layout, line, line.glyphs[0], whole, network);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].cut.box.right, next);
    EXPECT_EQ(pieces[1].cut.box.left, next);
    EXPECT_DOUBLE_EQ(pieces[0].reading.best, 0.9);
    EXPECT_DOUBLE_EQ(pieces[1].reading.best, 0.9);
  }
}

// An r-like glyph whose arm reaches over a shorter stem beside it, the two joined by a
// serif at the foot; x-height 20. Every column between them holds two runs of ink (the
// arm above, the serif below): only a cut that bends around the arm's end parts them
// where they join, at the serif.
TEST(TouchingSplit, ACutBendsAroundAnArmWhereNoColumnPartsTheGlyphs) {
  GreyImage page(60, 60);
  fill(page, 10, 20, 4, 20);  // the r's stem, columns [10, 14)
  fill(page, 14, 20, 12, 3);  // its arm, to column 26
  fill(page, 24, 26, 4, 14);  // the stem beside it, under the arm's end
  fill(page, 14, 37, 10, 3);  // the serif joining their feet
  PageLayout layout;
  layout.components = findInkComponents(page);
  ASSERT_EQ(layout.components.size(), 1u);
  LayoutLine line;
  line.baseline = 40;
  line.xHeight = 20;
  line.strokeWidth = 3;
  layout.lines.push_back(line);
  GlyphCut cut;
  cut.parts = {0};
  cut.box = inkBox(layout, cut);
  // Reads well the r with all its arm, and the stem with no piece of the arm; with
  // `straightToo`, also the pieces of a straight cut through the arm and the serif.
  const auto reader = [](bool straightToo) {
    return [straightToo](const GlyphCut& piece) {
      CutReading reading;
      reading.classIndex = piece.box.left == 10 ? 1 : 2;
      const bool r = piece.box.left == 10 && piece.box.right == 26 && piece.box.top == 20;
      const bool stem = piece.box.left >= 23 && piece.box.right == 28 && piece.box.top == 26;
      const bool straight = straightToo && piece.box.top == 20 &&
                            ((piece.box.left == 10 && piece.box.right <= 24) ||
                             (piece.box.left >= 14 && piece.box.right == 28));
      reading.best = r || stem || straight ? 0.9 : 0.2;
      return reading;
    };
  };
  const struct {
    const char* name;
    double whole;
    bool straightToo;
    std::size_t pieces;
    bool bent;
  } cases[] = {
      {"read as no glyph: cut bent", 0.2, false, 2, true},
      // Bent cuts are tried only where the whole reads as no glyph at all, and no
      // straight cut splits it (a bent one takes an f's hook from an f parted well from
      // its i).
      {"read with some doubt: no straight cut reads well", 0.6, false, 1, false},
      {"a straight cut reads well too", 0.2, true, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CutReading whole;
    whole.classIndex = 7;
    whole.best = c.whole;
    const std::vector<ReadCut> pieces =
        splitTouching(layout, line, cut, whole, reader(c.straightToo));
    ASSERT_EQ(pieces.size(), c.pieces);
    if (c.pieces == 1) {
      EXPECT_EQ(pieces[0].reading.classIndex, 7);
      continue;
    }
    EXPECT_EQ(pieces[0].cut.rightPath.empty(), !c.bent);
    if (!c.bent) {
      EXPECT_EQ(pieces[1].cut.box.top, 20);  // a piece of the arm went with the stem
      continue;
    }
    EXPECT_EQ(pieces[0].cut.box.right, 26);
    EXPECT_EQ(pieces[1].cut.box.top, 26);
    EXPECT_DOUBLE_EQ(pieces[0].reading.best, 0.9);
    EXPECT_DOUBLE_EQ(pieces[1].reading.best, 0.9);
    // The pieces share the ink out: none lost, none in both.
    const GreyImage left = cutInk(layout, pieces[0].cut);
    const GreyImage right = cutInk(layout, pieces[1].cut);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        const auto inkAt = [&](const GreyImage& own, const Box& box) {
          return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                 own.at(x - box.left, y - box.top) == 0;
        };
        const int holders = inkAt(left, pieces[0].cut.box) + inkAt(right, pieces[1].cut.box);
        EXPECT_EQ(holders, page.at(x, y) == 0 ? 1 : 0) << x << "," << y;
        inked += holders;
      }
    }
    EXPECT_GT(inked, 0);
  }
}

// Two o-like glyphs 14 wide, 2 apart, joined by short bars at the top and at the foot (as
// the bar and the foot of t touch h): the columns between them hold two runs of ink. The
// second glyph is `second` wide (a bar when narrow).
PageLayout joinedAboveAndBelow(int second) {
  GreyImage page(80, 60);
  frame(page, 10, 20, 14, 20);
  if (second >= 14) {
    frame(page, 26, 20, second, 20);
  } else {
    fill(page, 26, 20, second, 20);
  }
  fill(page, 24, 20, 2, 2);
  fill(page, 24, 38, 2, 2);
  return layoutPage(page);
}

// Reads a piece well when it is one of the two glyphs (the bars between them shared out
// anyhow), and poorly otherwise.
struct PairNetwork {
  int second = 14;
  int reads = 0;
  CutReading operator()(const GlyphCut& cut) {
    ++reads;
    const bool first = cut.box.left == 10 && std::abs(cut.box.right - 25) <= 1;
    const bool other = std::abs(cut.box.left - 25) <= 1 && cut.box.right == 26 + second;
    CutReading reading;
    reading.classIndex = 1;
    reading.best = first || other ? 0.9 : 0.2;
    return reading;
  }
};

TEST(TouchingSplit, CutsThroughTwoStrokesOnlyWhenTheWholeIsDoubtedAndThePiecesMuchBetter) {
  const struct {
    const char* name;
    int second;          // width of the second glyph
    double whole;        // how the whole reads
    bool twoStrokeCuts;  // the rules allow such cuts
    std::size_t pieces;
  } cases[] = {
      {"a doubted pair is cut", 14, 0.1, true, 2},
      {"not by rules without two-stroke cuts", 14, 0.1, false, 1},
      {"a confident reading stays whole", 14, 0.8, true, 1},
      {"the pieces gain 0.2", 14, 0.7, true, 2},
      // A gain enough for a cut through one stroke is not enough through two.
      {"the pieces gain 0.12", 14, 0.78, true, 1},
      {"beside a bar of 0.4 x-height", 8, 0.1, true, 2},
      {"never into a bar of 0.2 x-height", 4, 0.1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageLayout layout = joinedAboveAndBelow(c.second);
    ASSERT_EQ(layout.lines.size(), 1u);
    const LayoutLine& line = layout.lines[0];
    ASSERT_EQ(line.glyphs.size(), 1u);
    ASSERT_EQ(line.xHeight, 20);
    SplitRules rules;
    rules.twoStrokeCuts = c.twoStrokeCuts;
    PairNetwork network;
    network.second = c.second;
    CutReading whole;
    whole.classIndex = 7;
    whole.best = c.whole;
    const std::vector<ReadCut> pieces =
        splitTouching(layout, line, line.glyphs[0], whole, std::ref(network), rules);
    ASSERT_EQ(pieces.size(), c.pieces);
    if (c.pieces == 1) {
      EXPECT_EQ(pieces[0].reading.classIndex, 7);
      continue;
    }
    // Cut between the two glyphs, the bars shared out.
    EXPECT_NEAR(pieces[0].cut.box.right, 25, 1);
    EXPECT_EQ(pieces[0].cut.box.left, 10);
    EXPECT_EQ(pieces[1].cut.box.right, 26 + c.second);
  }
}

// Two o-like glyphs 14 wide run together by binarisation through the 2 columns between
// them, top to bottom, as small text read enlarged is: the page's grey there is `bridge`
// (the glyphs' own ink 0). x-height 20.
struct Bridged {
  PageLayout layout;
  GreyImage grey;
};

Bridged bridgedPair(int bridge) {
  GreyImage ink(60, 60);
  frame(ink, 10, 20, 14, 20);
  frame(ink, 26, 20, 14, 20);
  Bridged pair;
  pair.grey = ink;
  fill(ink, 24, 20, 2, 20);
  for (int y = 20; y < 40; ++y) {
    for (int x = 24; x < 26; ++x) pair.grey.set(x, y, static_cast<std::uint8_t>(bridge));
  }
  pair.layout = layoutPage(ink);
  return pair;
}

// Reads a piece one glyph wide (give or take a column) as class 2 with `piece`, anything
// else as class 0 with 0.2.
struct PieceNetwork {
  double piece = 0.9;
  CutReading operator()(const GlyphCut& cut) {
    CutReading reading;
    const bool one = std::abs(cut.box.width() - 15) <= 1;
    reading.classIndex = one ? 2 : 0;
    reading.best = one ? piece : 0.2;
    return reading;
  }
};

TEST(TouchingSplit, GlyphsRunTogetherThroughLightGreyAreCutWhereTheGreyIsGiven) {
  const struct {
    const char* name;
    int bridge;     // the grey between the glyphs
    bool giveGrey;  // the rules hold the page's grey
    double whole;   // how the whole reads
    double piece;   // how each glyph alone reads
    std::size_t pieces;
  } cases[] = {
      {"light grey between them", 200, true, 0.2, 0.9, 2},
      {"without the grey: every column of the join is a full stroke", 200, false, 0.2, 0.9, 1},
      {"ink as dark as the glyphs' joins them", 0, true, 0.2, 0.9, 1},
      {"the pieces gain 0.07", 200, true, 0.75, 0.82, 2},
      {"the pieces gain 0.03", 200, true, 0.77, 0.8, 1},
      {"a whole read with confidence", 200, true, 0.85, 0.9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bridged pair = bridgedPair(c.bridge);
    ASSERT_EQ(pair.layout.lines.size(), 1u);
    const LayoutLine& line = pair.layout.lines[0];
    ASSERT_EQ(line.glyphs.size(), 1u);
    ASSERT_EQ(line.xHeight, 20);
    SplitRules rules = generalSplitRules();
    if (c.giveGrey) rules.grey = &pair.grey;
    PieceNetwork network;
    network.piece = c.piece;
    CutReading whole;
    whole.classIndex = 7;
    whole.best = c.whole;
    const std::vector<ReadCut> pieces =
        splitTouching(pair.layout, line, line.glyphs[0], whole, std::ref(network), rules);
    ASSERT_EQ(pieces.size(), c.pieces);
    if (c.pieces == 1) {
      EXPECT_EQ(pieces[0].reading.classIndex, 7);
      continue;
    }
    EXPECT_EQ(pieces[0].cut.box.left, 10);
    EXPECT_NEAR(pieces[0].cut.box.right, 25, 1);
    EXPECT_EQ(pieces[1].cut.box.right, 40);
    EXPECT_EQ(pieces[0].reading.classIndex, 2);
    EXPECT_EQ(pieces[1].reading.classIndex, 2);
  }
}

// Reads a piece one glyph wide (15 columns) as class 2 with `glyph`, the whole (the pair's
// 30) as class 7 with 0.2, and any other piece (the ink's cuts through the rings) as
// class 4 with `other`.
struct RingOrGlyphNetwork {
  double glyph = 0.9;
  double other = 0.5;
  CutReading operator()(const GlyphCut& cut) const {
    CutReading reading;
    const int width = cut.box.width();
    reading.classIndex = width == 15 ? 2 : width == 30 ? 7 : 4;
    reading.best = width == 15 ? glyph : width == 30 ? 0.2 : other;
    return reading;
  }
};

TEST(TouchingSplit, AtItsOwnSizeTheGreysColumnsAreTriedBesideADoubtfulSplitOfTheInk) {
  // The ink's thin columns run through the rings' middles (two strokes, the whole being
  // doubted), so its split leaves pieces of rings; the grey's split parts the pair where
  // they join.
  const struct {
    const char* name;
    bool beside;   // SplitRules::greyBeside
    double glyph;  // how each glyph alone reads
    double other;  // how the ink's pieces read
    bool greys;    // the grey's split is taken: the two glyphs, else pieces of rings
  } cases[] = {
      {"the grey's split reads much better", true, 0.9, 0.5, true},
      {"the grey's split reads better by less than the margin", true, 0.55, 0.5, false},
      {"the ink's split is read with confidence", true, 0.99, 0.85, false},
      {"the ink's split gains nothing over the whole", true, 0.9, 0.25, true},
      {"not beside: the grey only where the ink splits nothing", false, 0.9, 0.5, false},
  };
  const Bridged pair = bridgedPair(200);
  ASSERT_EQ(pair.layout.lines.size(), 1u);
  const LayoutLine& line = pair.layout.lines[0];
  ASSERT_EQ(line.glyphs.size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRules rules = generalSplitRules();
    rules.grey = &pair.grey;
    rules.greyBeside = c.beside;
    RingOrGlyphNetwork network;
    network.glyph = c.glyph;
    network.other = c.other;
    const GlyphCut& cut = line.glyphs[0];
    const CutReading whole = network(cut);
    ASSERT_EQ(whole.classIndex, 7);
    const std::vector<ReadCut> pieces =
        splitTouching(pair.layout, line, cut, whole, std::ref(network), rules);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().cut.box.left, 10);
    EXPECT_EQ(pieces.back().cut.box.right, 40);
    if (c.greys) {
      ASSERT_EQ(pieces.size(), 2u);
      EXPECT_NEAR(pieces[0].cut.box.right, 25, 1);
    }
    for (const ReadCut& piece : pieces) EXPECT_EQ(piece.reading.classIndex, c.greys ? 2 : 4);
  }
}

// An l touching a dotted i at the foot, the dot a mark stacked on the cut; x-height 20.
struct MarkedPair {
  PageLayout layout;
  GlyphCut cut;
};

MarkedPair lTouchingI() {
  GreyImage page(60, 60);
  fill(page, 10, 12, 4, 28);  // l, columns [10, 14)
  fill(page, 14, 37, 9, 3);   // the foot joining them
  fill(page, 23, 20, 4, 20);  // i, columns [23, 27)
  fill(page, 23, 14, 4, 3);   // its dot
  MarkedPair pair;
  pair.layout.components = findInkComponents(page);
  std::sort(pair.layout.components.begin(), pair.layout.components.end(),
            [](const InkComponent& a, const InkComponent& b) { return a.top > b.top; });
  EXPECT_EQ(pair.layout.components.size(), 2u);  // the stems, the dot
  LayoutLine line;
  line.baseline = 40;
  line.xHeight = 20;
  line.strokeWidth = 4;
  pair.layout.lines.push_back(line);
  pair.cut.parts = {0, 1};
  pair.cut.stacked = {1};
  pair.cut.box = inkBox(pair.layout, pair.cut);
  return pair;
}

// Reads the piece left of the joint's middle as `left`, the one right of it as `right`
// (both with `pieces`), anything else as class 0 with 0.3.
struct MarkedNetwork {
  int left = 11;
  int right = 8;
  double pieces = 0.9;
  CutReading operator()(const GlyphCut& cut) {
    CutReading reading;
    reading.best = pieces;
    if (cut.box.left == 10 && cut.box.right <= 19) {
      reading.classIndex = left;
    } else if (cut.box.left >= 17 && cut.box.right == 27) {
      reading.classIndex = right;
    } else {
      reading.classIndex = 0;
      reading.best = 0.3;
    }
    return reading;
  }
};

TEST(SplitMarked, SplitsWhenAPieceHoldingTheMarkReadsAsAGlyphThatHasOne) {
  constexpr int kL = 11, kI = 8, kH = 7;  // class 8 takes a mark
  const struct {
    const char* name;
    int left, right;  // the pieces' classes
    double pieces;    // how well they read
    double whole;     // the cut with its mark
    double bare;      // the cut without
    bool split;
  } cases[] = {
      // The bare cut reads as h as well as the pieces do.
      {"l and a dotted i", kL, kI, 0.9, 0.5, 0.9, true},
      {"the pieces a little worse than the bare cut", kL, kI, 0.75, 0.3, 0.9, true},
      {"no piece takes the mark", kL, kL, 0.9, 0.3, 0.9, false},
      {"the mark beside the piece that takes one", kI, kL, 0.9, 0.3, 0.9, false},
      {"the pieces much worse than the bare cut", kL, kI, 0.6, 0.3, 0.9, false},
      {"the pieces no better than the whole", kL, kI, 0.6, 0.55, 0.6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkedPair pair = lTouchingI();
    MarkedNetwork network;
    network.left = c.left;
    network.right = c.right;
    network.pieces = c.pieces;
    CutReading whole, bare;
    whole.classIndex = bare.classIndex = kH;
    whole.best = c.whole;
    bare.best = c.bare;
    const std::vector<ReadCut> pieces =
        splitMarked(pair.layout, pair.layout.lines[0], pair.cut, whole, bare, std::ref(network),
                    generalSplitRules(), [](int classIndex) { return classIndex == 8; });
    if (!c.split) {
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].reading.classIndex, c.left);
    EXPECT_EQ(pieces[1].reading.classIndex, c.right);
    EXPECT_EQ(pieces[1].cut.box.top, 14);  // the dot went with the i
    EXPECT_EQ(pieces[0].cut.box.top, 12);
  }
}

// Reads like `network` and keeps every cut it was asked for, in order.
template <typename Network>
struct Recorder {
  Network network;
  std::vector<GlyphCut> asked;
  CutReading operator()(const GlyphCut& cut) {
    asked.push_back(cut);
    return network(cut);
  }
};

void expectSameCuts(const std::vector<GlyphCut>& listed, const std::vector<GlyphCut>& read) {
  ASSERT_EQ(listed.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listed[i].parts, read[i].parts);
    EXPECT_EQ(listed[i].fromX, read[i].fromX);
    EXPECT_EQ(listed[i].toX, read[i].toX);
    EXPECT_EQ(listed[i].box.left, read[i].box.left);
    EXPECT_EQ(listed[i].box.right, read[i].box.right);
    EXPECT_EQ(listed[i].box.top, read[i].box.top);
    EXPECT_EQ(listed[i].box.bottom, read[i].box.bottom);
  }
}

TEST(SplitCandidates, AreThePiecesTheSearchReadsInItsOrder) {
  // Read beforehand, they leave the search nothing to read: the same pieces in the same
  // order, up to the search's bound (40 glyphs joined reach it), or none where the cut
  // stays whole unread.
  const Bridged bridged = bridgedPair(200);
  SplitRules greyRules = generalSplitRules();
  greyRules.grey = &bridged.grey;
  SplitRules besideRules = greyRules;
  besideRules.greyBeside = true;
  const struct {
    const char* name;
    PageLayout layout;
    SplitRules rules;
    double whole;
  } cases[] = {
      {"two joined", touchingGlyphs(2), generalSplitRules(), 0.2},
      {"two joined, read with confidence", touchingGlyphs(2), generalSplitRules(), 0.95},
      {"two joined, classic rules", touchingGlyphs(2), classicSplitRules(), 0.5},
      {"twelve joined", touchingGlyphs(12), generalSplitRules(), 0.2},
      {"forty joined", touchingGlyphs(40), generalSplitRules(), 0.2},
      {"joined above and below, doubted", joinedAboveAndBelow(14), generalSplitRules(), 0.3},
      {"joined above and below, sure", joinedAboveAndBelow(14), generalSplitRules(), 0.9},
      {"a bar joined above and below", joinedAboveAndBelow(4), generalSplitRules(), 0.3},
      {"run together through light grey", bridged.layout, greyRules, 0.2},
      {"run together through light grey, sure", bridged.layout, greyRules, 0.9},
      {"run together through light grey, beside the ink", bridged.layout, besideRules, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.layout.lines.size(), 1u);
    const LayoutLine& line = c.layout.lines[0];
    for (const GlyphCut& cut : line.glyphs) {
      CutReading whole;
      whole.classIndex = 3;
      whole.best = c.whole;
      Recorder<FakeNetwork> recorder;
      splitTouching(c.layout, line, cut, whole, std::ref(recorder), c.rules);
      expectSameCuts(splitCandidates(c.layout, line, cut, whole, c.rules), recorder.asked);
    }
  }
  // A cut with a mark is tried however sure the network is of it.
  const MarkedPair pair = lTouchingI();
  for (double whole : {0.3, 0.95}) {
    SCOPED_TRACE(whole);
    CutReading reading;
    reading.classIndex = 7;
    reading.best = whole;
    Recorder<MarkedNetwork> recorder;
    splitMarked(pair.layout, pair.layout.lines[0], pair.cut, reading, reading, std::ref(recorder),
                generalSplitRules(), [](int classIndex) { return classIndex == 8; });
    EXPECT_FALSE(recorder.asked.empty());
    expectSameCuts(markedSplitCandidates(pair.layout, pair.layout.lines[0], pair.cut, reading,
                                         generalSplitRules()),
                   recorder.asked);
  }
}

// Pieces of glyphs on one line, one component each, read by `reader`: drawn from
// `spans` (columns [from, to) of rows [top, bottom)); a line of x-height 20.
struct BrokenLine {
  PageLayout layout;
  std::vector<GlyphCut> cuts;
};

struct Span {
  int from, to, top, bottom;
};

BrokenLine brokenLine(const std::vector<Span>& spans) {
  BrokenLine broken;
  GreyImage page(200, 60);
  for (const Span& s : spans) fill(page, s.from, s.top, s.to - s.from, s.bottom - s.top);
  broken.layout.components = findInkComponents(page);
  std::sort(broken.layout.components.begin(), broken.layout.components.end(),
            [](const InkComponent& a, const InkComponent& b) { return a.left < b.left; });
  LayoutLine line;
  line.baseline = 40;
  line.xHeight = 20;
  line.strokeWidth = 3;
  for (std::size_t i = 0; i < broken.layout.components.size(); ++i) {
    GlyphCut cut;
    cut.parts.push_back(static_cast<int>(i));
    cut.box = inkBox(broken.layout, cut);
    broken.cuts.push_back(cut);
  }
  broken.layout.lines.push_back(line);
  return broken;
}

// Reads a cut `glyph` wide (give or take a column) as class 5 with `joined`; anything
// else as class 0 with `pieces`.
struct WidthNetwork {
  int glyph = 18;
  double joined = 0.9;
  int reads = 0;
  CutReading operator()(const GlyphCut& cut) {
    ++reads;
    CutReading reading;
    const bool whole = std::abs(cut.box.width() - glyph) <= 1;
    reading.classIndex = whole ? 5 : 0;
    reading.best = whole ? joined : 0.3;
    return reading;
  }
};

TEST(JoinBroken, JoinsPiecesWithNoBlankColumnBetweenThemWhenTheJoinReadsMuchBetter) {
  // The three bars of an m whose shoulders were lost: 6 columns each, alternately high and
  // low so that they do not touch (no blank column between them).
  const std::vector<Span> m{{10, 16, 20, 30}, {16, 22, 31, 40}, {22, 28, 20, 30}};
  const std::vector<Span> spaced{{10, 16, 20, 30}, {17, 23, 31, 40}, {24, 30, 20, 30}};
  const std::vector<Span> wider{{10, 16, 20, 30}, {18, 24, 31, 40}, {26, 32, 20, 30}};
  const struct {
    const char* name;
    std::vector<Span> spans;
    double pieces;  // how each piece reads
    double joined;  // how the glyph of the three reads
    int glyph;      // the width the network reads well
    int opened;     // enlargement of small text whose gaps were cut open; 0: none
    std::size_t cuts;
  } cases[] = {
      {"three pieces joined", m, 0.3, 0.9, 18, 0, 1},
      {"two of them joined", m, 0.3, 0.9, 12, 0, 2},
      {"a blank column apart", spaced, 0.3, 0.9, 20, 0, 3},
      {"pieces read confidently", m, 0.85, 0.95, 18, 0, 3},
      {"the join gains too little", m, 0.45, 0.5, 18, 0, 3},
      {"the join reads too poorly", m, 0.2, 0.45, 18, 0, 3},
      {"wider than two x-heights",
       {{10, 26, 20, 30}, {26, 40, 31, 40}, {40, 52, 20, 30}},
       0.3,
       0.9,
       42,
       0,
       3},
      // Small text whose thin gaps were cut open: a hairline cut as a gap leaves pieces
      // that read confidently, up to a page pixel apart.
      {"opened: pieces read confidently", m, 0.85, 0.95, 18, 3, 1},
      {"opened: confident, the join gains too little", m, 0.85, 0.9, 18, 3, 3},
      {"opened twice: a blank column apart", spaced, 0.3, 0.9, 20, 2, 1},
      {"opened twice: two blank columns apart", wider, 0.3, 0.9, 22, 2, 3},
      {"opened three times: two blank columns apart", wider, 0.85, 0.95, 22, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrokenLine broken = brokenLine(c.spans);
    ASSERT_EQ(broken.cuts.size(), 3u);
    std::vector<CutReading> readings(3);
    for (CutReading& r : readings) r.best = c.pieces;
    WidthNetwork network;
    network.glyph = c.glyph;
    network.joined = c.joined;
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, std::ref(network), c.opened);
    ASSERT_EQ(cuts.size(), c.cuts);
    ASSERT_EQ(readings.size(), c.cuts);
    // Left to right, every component in exactly one cut, the boxes their ink's.
    std::vector<int> parts;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      parts.insert(parts.end(), cuts[i].parts.begin(), cuts[i].parts.end());
      const Box box = inkBox(broken.layout, cuts[i]);
      EXPECT_EQ(cuts[i].box.left, box.left);
      EXPECT_EQ(cuts[i].box.right, box.right);
      if (i > 0) {
        EXPECT_GE(cuts[i].box.left, cuts[i - 1].box.left);
      }
      if (cuts[i].parts.size() > 1) {
        EXPECT_EQ(readings[i].classIndex, 5);
        EXPECT_DOUBLE_EQ(readings[i].best, c.joined);
      } else {
        EXPECT_DOUBLE_EQ(readings[i].best, c.pieces);
      }
    }
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 2}));
  }
}

TEST(JoinBroken, JoinsTallPiecesAFewColumnsApartOnlyWhenAllAreDoubted) {
  // A W whose thin inner strokes were lost: two pieces of its full height a couple of
  // columns apart (the line's x-height is 20, so up to 5 blank columns).
  const std::vector<Span> w{{10, 20, 20, 40}, {22, 32, 20, 40}};
  const std::vector<Span> farApart{{10, 20, 20, 40}, {26, 36, 20, 40}};
  // A quote high beside an I, or pieces high and low that overlap little.
  const std::vector<Span> quote{{10, 14, 20, 26}, {16, 22, 20, 40}};
  const std::vector<Span> highAndLow{{10, 20, 20, 32}, {22, 32, 28, 40}};
  const struct {
    const char* name;
    std::vector<Span> spans;
    std::vector<double> pieces;  // how each piece reads
    int glyph;                   // the width the network reads well
    int opened;
    std::size_t cuts;
  } cases[] = {
      {"both doubted", w, {0.2, 0.15}, 22, 0, 1},
      {"both doubted, gaps opened", w, {0.2, 0.15}, 22, 2, 1},
      {"one read with some confidence", w, {0.2, 0.65}, 22, 0, 2},
      {"gaps opened, one read with some confidence", w, {0.2, 0.65}, 22, 2, 2},
      {"too far apart", farApart, {0.2, 0.15}, 26, 0, 2},
      {"a quote beside a letter", quote, {0.2, 0.15}, 12, 0, 2},
      {"beside each other over less than half the height", highAndLow, {0.2, 0.15}, 22, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrokenLine broken = brokenLine(c.spans);
    ASSERT_EQ(broken.cuts.size(), 2u);
    std::vector<CutReading> readings(2);
    for (std::size_t i = 0; i < readings.size(); ++i) readings[i].best = c.pieces[i];
    WidthNetwork network;
    network.glyph = c.glyph;
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, std::ref(network), c.opened);
    ASSERT_EQ(cuts.size(), c.cuts);
    if (c.cuts == 1) {
      EXPECT_EQ(cuts[0].parts, (std::vector<int>{0, 1}));
      EXPECT_EQ(cuts[0].box.left, 10);
      EXPECT_EQ(readings[0].classIndex, 5);
    } else {
      EXPECT_DOUBLE_EQ(readings[1].best, c.pieces[1]);
    }
  }
}

TEST(JoinBroken, PiecesSetApartJoinAfterThoseWithNoBlankColumnBetweenThem) {
  // The halves of a u (no blank column between them), a column from an n's first stem:
  // the u's right half and the stem may read better as one than the u's halves do.
  BrokenLine broken = brokenLine({{10, 16, 20, 30}, {16, 22, 31, 40}, {23, 29, 28, 40}});
  ASSERT_EQ(broken.cuts.size(), 3u);
  for (const bool apartReadsBetter : {true, false}) {
    SCOPED_TRACE(apartReadsBetter ? "set apart reads better" : "set apart reads worse");
    std::vector<CutReading> readings(3);
    for (CutReading& r : readings) r.best = 0.3;
    const auto read = [&](const GlyphCut& cut) {
      CutReading reading;
      reading.classIndex = cut.box.left == 10 ? 1 : 2;
      if (cut.box.left == 10 && cut.box.right == 22) reading.best = 0.8;
      if (cut.box.left == 16 && cut.box.right == 29) reading.best = apartReadsBetter ? 0.9 : 0.7;
      return reading;
    };
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, read);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].parts, (std::vector<int>{0, 1}));
    EXPECT_EQ(readings[0].classIndex, 1);
    EXPECT_EQ(cuts[1].parts, (std::vector<int>{2}));
  }
}

TEST(JoinBroken, AJoinWithinALargerOneReadWithConfidenceGivesWayToIt) {
  // A grey m left as an r-like piece, a bar touching it and a bar a column on: the first
  // two read as an n a little better than the three as an m.
  BrokenLine broken = brokenLine({{10, 16, 20, 30}, {16, 22, 31, 40}, {23, 29, 22, 40}});
  ASSERT_EQ(broken.cuts.size(), 3u);
  const struct {
    const char* name;
    double whole;  // how the three read as one
    double inner;  // how the first two read as one
    std::size_t cuts;
  } cases[] = {
      {"the larger read with confidence", 0.88, 0.9, 1},
      {"the larger read with doubt", 0.75, 0.9, 2},
      {"the larger read far worse", 0.81, 0.95, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CutReading> readings(3);
    for (CutReading& r : readings) r.best = 0.2;
    const auto read = [&](const GlyphCut& cut) {
      CutReading reading;
      reading.classIndex = static_cast<int>(cut.parts.size());
      if (cut.box.left == 10 && cut.box.right == 22) reading.best = c.inner;
      if (cut.box.left == 10 && cut.box.right == 29) reading.best = c.whole;
      return reading;
    };
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, read);
    ASSERT_EQ(cuts.size(), c.cuts);
    EXPECT_EQ(cuts[0].parts.size(), 4 - c.cuts);
    EXPECT_EQ(readings[0].classIndex, static_cast<int>(4 - c.cuts));
  }
}

TEST(JoinCandidates, AreTheJoinsJoinBrokenReadsInItsOrder) {
  const std::vector<Span> m{{10, 16, 20, 30}, {16, 22, 31, 40}, {22, 28, 20, 30}};
  const std::vector<Span> spaced{{10, 16, 20, 30}, {17, 23, 31, 40}, {24, 30, 20, 30}};
  const std::vector<Span> tall{{10, 16, 20, 40}, {18, 24, 20, 40}, {26, 32, 20, 40}};
  const struct {
    const char* name;
    std::vector<Span> spans;
    std::vector<double> readings;
    int opened;
  } cases[] = {
      {"all doubted", m, {0.3, 0.3, 0.3}, 0},
      {"one doubted", m, {0.9, 0.3, 0.9}, 0},
      {"all read with confidence", m, {0.9, 0.9, 0.9}, 0},
      {"opened, all read with confidence", m, {0.9, 0.9, 0.9}, 3},
      {"a blank column apart", spaced, {0.3, 0.3, 0.3}, 0},
      {"opened twice, a blank column apart", spaced, {0.3, 0.3, 0.3}, 2},
      {"tall pieces apart, all doubted", tall, {0.3, 0.2, 0.3}, 0},
      {"tall pieces apart, one confident", tall, {0.3, 0.7, 0.3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BrokenLine broken = brokenLine(c.spans);
    std::vector<CutReading> readings(c.readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) readings[i].best = c.readings[i];
    const std::vector<GlyphCut> listed =
        joinCandidates(broken.layout, broken.layout.lines[0], broken.cuts, readings, c.opened);
    Recorder<WidthNetwork> recorder;
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, std::ref(recorder), c.opened);
    expectSameCuts(listed, recorder.asked);
  }
}

TEST(JoinBroken, EmptyAndSingleLinesAreLeftAlone) {
  for (std::size_t count : {0u, 1u}) {
    BrokenLine broken =
        brokenLine(count ? std::vector<Span>{{10, 16, 20, 30}} : std::vector<Span>{});
    std::vector<CutReading> readings(count);
    WidthNetwork network;
    std::vector<GlyphCut> cuts = broken.cuts;
    joinBroken(broken.layout, broken.layout.lines[0], cuts, readings, std::ref(network));
    EXPECT_EQ(cuts.size(), count);
    EXPECT_EQ(network.reads, 0);
  }
}

// A glyph broken in three bars, each with the stub of its arch over the next (a serif m
// whose hairline arches binarised away), the first run into the glyph before it at the
// foot, after that cut was split: the glyph before, the first bar (a piece of the first
// cut), the other two bars. x-height 20, so a letter is 15 wide.
struct SplitBroken {
  BrokenLine line;
  std::vector<GlyphCut> unsplit;
  std::vector<ReadCut> glyphs;
};

SplitBroken splitBrokenGlyph(int lastBarWidth) {
  SplitBroken broken;
  broken.line = brokenLine({{10, 24, 20, 40},  // the glyph before
                            {24, 26, 38, 40},  // the foot joining it to the first bar
                            {26, 29, 20, 40},
                            {26, 32, 20, 22},  // the first bar's arch
                            {31, 34, 24, 40},
                            {31, 37, 24, 26},  // the second's
                            {36, 36 + lastBarWidth, 28, 40}});
  broken.unsplit = broken.line.cuts;
  EXPECT_EQ(broken.unsplit.size(), 3u);
  GlyphCut before = broken.unsplit[0], bar = broken.unsplit[0];
  before.toX = 24;
  bar.fromX = 24;
  before.box = inkBox(broken.line.layout, before);
  bar.box = inkBox(broken.line.layout, bar);
  broken.glyphs = {ReadCut{before, {}}, ReadCut{bar, {}}, ReadCut{broken.unsplit[1], {}},
                   ReadCut{broken.unsplit[2], {}}};
  return broken;
}

// Reads the three bars joined as class 5 with 0.9 and the first two as class 5 with 0.5,
// the whole first cut as class 6 with 0.9, anything else as class 0 with 0.3.
struct BarsNetwork {
  CutReading operator()(const GlyphCut& cut) const {
    CutReading reading;
    reading.classIndex = 0;
    reading.best = 0.3;
    if (cut.box.left == 24 && cut.box.right >= 39) {
      reading.classIndex = 5;
      reading.best = 0.9;
    } else if (cut.box.left == 24 && cut.box.right == 37) {
      reading.classIndex = 5;
      reading.best = 0.5;
    } else if (cut.box.left == 10 && cut.box.right == 32) {
      reading.classIndex = 6;
      reading.best = 0.9;
    }
    return reading;
  }
};

TEST(JoinSplitPieces, JoinsPiecesOfDifferentCutsAllDoubtedAndNarrow) {
  const struct {
    const char* name;
    double u, bar, second, third;  // how the four glyphs read
    int lastBarWidth;
    std::size_t glyphs;  // left after the joins
  } cases[] = {
      {"three doubted bars", 0.9, 0.3, 0.3, 0.3, 3, 2},
      {"the last as wide as a letter: the first two", 0.9, 0.3, 0.3, 0.3, 16, 3},
      {"the second bar read with confidence", 0.9, 0.3, 0.85, 0.3, 3, 4},
      {"only the pieces of one cut doubted", 0.3, 0.3, 0.9, 0.9, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitBroken broken = splitBrokenGlyph(c.lastBarWidth);
    const double readings[] = {c.u, c.bar, c.second, c.third};
    for (std::size_t g = 0; g < broken.glyphs.size(); ++g) {
      broken.glyphs[g].reading.best = readings[g];
    }
    const LayoutLine& line = broken.line.layout.lines[0];
    const double sure = generalSplitRules().sureReading;
    Recorder<BarsNetwork> recorder;
    joinSplitPieces(broken.line.layout, line, broken.unsplit, broken.glyphs, std::ref(recorder),
                    sure);
    ASSERT_EQ(broken.glyphs.size(), c.glyphs);
    EXPECT_EQ(broken.glyphs.front().cut.box.left, 10);
    if (c.glyphs < 4) {
      EXPECT_EQ(broken.glyphs[1].cut.box.left, 24);
      EXPECT_EQ(broken.glyphs[1].reading.classIndex, 5);
    }
    // What it reads is what it lists, and no join it refuses.
    SplitBroken fresh = splitBrokenGlyph(c.lastBarWidth);
    for (std::size_t g = 0; g < fresh.glyphs.size(); ++g)
      fresh.glyphs[g].reading.best = readings[g];
    expectSameCuts(
        splitPieceJoinCandidates(fresh.line.layout, line, fresh.unsplit, fresh.glyphs, sure),
        recorder.asked);
  }
  // Nothing split: nothing tried.
  SplitBroken broken = splitBrokenGlyph(3);
  std::vector<ReadCut> whole;
  for (const GlyphCut& cut : broken.unsplit) whole.push_back(ReadCut{cut, {}});
  Recorder<BarsNetwork> recorder;
  joinSplitPieces(broken.line.layout, broken.line.layout.lines[0], broken.unsplit, whole,
                  std::ref(recorder), 0.8);
  EXPECT_EQ(whole.size(), broken.unsplit.size());
  EXPECT_TRUE(recorder.asked.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
