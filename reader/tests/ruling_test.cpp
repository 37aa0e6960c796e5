#include "reader/ruling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

using testing::fill;
using testing::frame;

constexpr int kBaseline = 40;

// Twelve letters 20 tall (the text height), four of them with a descender 8 below the
// baseline, and a line of `thickness` rows from the first letter to the last, 4 below the
// baseline: an underline through the descenders when thin.
GreyImage underlinedWords(int thickness) {
  GreyImage page(320, 70);
  for (int i = 0; i < 12; ++i) {
    const int x = 10 + 24 * i;
    frame(page, x, kBaseline - 20, 14, 20);
    if (i % 3 == 0) fill(page, x, kBaseline, 3, 8);
  }
  fill(page, 10, kBaseline + 4, 24 * 11 + 14, thickness);
  return page;
}

TEST(Ruling, AnUnderlineIsErasedAndTheLettersItJoinedComeApart) {
  const struct {
    const char* name;
    int thickness;
    std::size_t components;
  } cases[] = {
      {"a thin underline", 2, 12},
      {"a bar as thick as a heading's stroke", 7, 9},  // a fifth of the text height or more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<InkComponent> found = findInkComponents(underlinedWords(c.thickness));
    ASSERT_EQ(found.size(), 9u) << "the line joins the letters with descenders";
    // Other text on the page sets the text height: a line of letters alike.
    std::vector<InkComponent> page = found;
    GreyImage more(320, 40);
    for (int i = 0; i < 12; ++i) frame(more, 10 + 24 * i, 10, 14, 20);
    for (InkComponent& letter : findInkComponents(more)) {
      letter.top += 100;
      page.push_back(std::move(letter));
    }
    const std::vector<InkComponent> kept = withoutRuling(page);
    EXPECT_EQ(kept.size(), c.components + 12);
    const int widest = std::max_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                         return a.width < b.width;
                       })->width;
    EXPECT_EQ(widest > 14, c.components == 9);
  }
}

TEST(Ruling, AGridAndAFrameAreDroppedWithTheirTextKept) {
  GreyImage page(400, 200);
  frame(page, 10, 10, 300, 121, 1);
  fill(page, 150, 10, 1, 121);
  fill(page, 10, 70, 300, 1);
  for (int i = 0; i < 5; ++i) frame(page, 20 + 24 * i, 30, 14, 20);
  const std::vector<InkComponent> kept = withoutRuling(findInkComponents(page));
  EXPECT_EQ(kept.size(), 5u);
  for (const InkComponent& c : kept) EXPECT_EQ(c.height, 20);
}

// A dark bar with nothing on it is no glyph; one with light letters on it is a reversed
// block, left for the reading path to turn.
TEST(Ruling, ASolidBarIsDroppedAndAReversedBlockKept) {
  for (const bool lettered : {false, true}) {
    SCOPED_TRACE(lettered ? "light letters on it" : "nothing on it");
    GreyImage page(400, 160);
    fill(page, 0, 0, 400, 70);
    if (lettered) {
      for (int i = 0; i < 5; ++i) {
        for (int y = 25; y < 45; ++y) {
          for (int x = 20 + 24 * i; x < 34 + 24 * i; ++x) page.set(x, y, 255);
        }
      }
    }
    for (int i = 0; i < 8; ++i) frame(page, 20 + 24 * i, 100, 14, 20);
    const std::vector<InkComponent> kept = withoutRuling(findInkComponents(page));
    EXPECT_EQ(kept.size(), lettered ? 9u : 8u);
  }
}

// A form's field ('Name: ______'): a thin bar beside text on its rows is kept, cut into
// pieces about a text height wide that read as underscores; a rule on rows of its own
// (between paragraphs) is dropped as before.
TEST(Ruling, AFieldBesideTextIsCutIntoUnderscoresAndARuleAloneDropped) {
  const struct {
    const char* name;
    int top;     // the bar's top; the letters stand on row 40, 20 tall
    int gap;     // from the last letter
    int length;  // of the bar, 2 thick
    std::size_t pieces;
  } cases[] = {
      {"a field just under the baseline", 42, 12, 160, 8},
      {"a field after a colon, longer", 41, 20, 300, 15},
      {"a rule on rows of its own", 70, 12, 160, 0},
      {"a rule far from the text", 42, 200, 160, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(700, 100);
    for (int i = 0; i < 6; ++i) frame(page, 10 + 24 * i, 20, 14, 20);
    const int start = 10 + 24 * 5 + 14 + c.gap;
    fill(page, start, c.top, c.length, 2);
    const std::vector<InkComponent> kept = withoutRuling(findInkComponents(page));
    ASSERT_EQ(kept.size(), 6 + c.pieces);
    for (const InkComponent& piece : kept) {
      if (piece.height == 20) continue;
      EXPECT_EQ(piece.height, 2);
      EXPECT_NEAR(piece.width, 19, 1);
      EXPECT_GE(piece.left, start);
    }
  }
}

TEST(Ruling, NothingToDoOnAnEmptyPage) {
  EXPECT_TRUE(withoutRuling({}).empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
