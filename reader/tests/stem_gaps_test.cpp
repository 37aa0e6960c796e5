/*
 * Checks the one-pixel correction of gaps next to stem letters on enlarged pages, and the test of
 * which texts count as such letters.
 */
#include "reader/stem_gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// Entry g of gaps lies between texts g and g + 1. In "smiled" the gap between i and l goes from 5
// to 4, losing one pixel although both neighbours are stems. The result is not held at zero: 0
// becomes -1.
TEST(NarrowGapsBesideStems, AGapBesideAStemLosesAPixelOnAnEnlargedPage) {
  const struct {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> gaps;
    int enlargement;
    std::vector<int> expected;
  } cases[] = {
      {"smiled, three times enlarged",
       {"s", "m", "i", "l", "e", "d"},
       {2, 4, 5, 3, 2},
       3,
       {2, 3, 4, 2, 2}},
      {"no stem", {"a", "b", "c"}, {4, 9}, 3, {4, 9}},
      {"capital I and j, twice enlarged", {"I", "x", "j"}, {3, 3}, 2, {2, 2}},
      {"figures, marks and look-alikes that are no stem letter",
       {"1", "!", "|", "t", "f", "r", ".", "'"},
       {3, 3, 3, 3, 3, 3, 3},
       3,
       {3, 3, 3, 3, 3, 3, 3}},
      {"a page read at its own size", {"m", "i", "l"}, {5, 6}, 1, {5, 6}},
      {"a gap into an overlap", {"l", "o"}, {0}, 3, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The gaps are changed in place, so the const case's list is copied first.
    std::vector<int> gaps = c.gaps;
    narrowGapsBesideStems(gaps, c.texts, c.enlargement);
    EXPECT_EQ(gaps, c.expected);
  }
}

TEST(IsStemGlyph, OneStemLetterAlone) {
  for (const char* text : {"i", "l", "I", "j"}) EXPECT_TRUE(isStemGlyph(text)) << text;
  // "il" fails although each of its letters passes alone.
  for (const char* text : {"", "il", "1", "!", "|", "t", "f", ".", "'", "~"}) {
    EXPECT_FALSE(isStemGlyph(text)) << text;
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
