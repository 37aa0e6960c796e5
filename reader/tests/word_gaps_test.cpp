#include "reader/word_gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// Gaps in pixels for an x-height of 20; the expected word gaps as '|' (word) and '.'.
struct GapCase {
  const char* name;
  std::vector<int> gaps;
  const char* words;
};

std::string pattern(const std::vector<bool>& words) {
  std::string marks;
  for (bool word : words) marks += word ? '|' : '.';
  return marks;
}

TEST(WordGaps, SplitsLetterGapsFromWordGapsByTheLinesOwnSpacing) {
  const GapCase cases[] = {
      {"prose", {2, 3, 1, 14, 2, 2, 3, 15, 2, 1, 13, 3}, "...|...|..|."},
      {"kerned pairs overlap", {-2, 3, 2, 12, 0, 2}, "...|.."},
      {"justified: word gaps vary", {2, 3, 13, 2, 22, 3, 16, 2}, "..|.|.|."},
      {"one word", {2, 3, 1, 2, 4, 2}, "......"},
      {"small type: word gaps a few pixels wider, none between",
       {1, 0, 2, 6, 1, 0, 7, 2, 1, 6, 0},
       "...|..|..|."},
      {"letter gaps spread evenly: one word", {1, 2, 3, 4, 5, 6, 2}, "......."},
      {"widely spaced single characters", {30, 28, 33, 31, 29}, "|||||"},
      {"a table's row alone: its columns", {2, 3, 1, 2, 6, 2, 40, 2, 45, 2, 1, 2}, "......|.|..."},
      {"a table's row alone: its columns and a cell's space",
       {2, 3, 1, 2, 10, 2, 40, 2, 45, 2, 1, 2},
       "....|.|.|..."},
      {"columns and two spaces in cells", {2, 1, 11, 3, 2, 30, 2, 10, 1, 3, 60, 2}, "..|..|.|..|."},
      {"two glyphs far apart", {25}, "|"},
      {"two glyphs close", {3}, "."},
      {"nothing", {}, ""},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pattern(wordGaps(c.gaps, 20)), c.words);
  }
}

// A monospaced line: glyphs on a pitch of 12 columns, their ink a pixel or two off their
// cells' centres. Beside narrow glyphs ('if (argc', '$36.45') the gaps are as wide as a
// proportional face's spaces, yet only an empty cell makes a word gap.
TEST(WordGaps, AFixedPitchLineSplitsWhereAWholeCellIsEmpty) {
  // Twice the centres: steps of 24 (one cell) but for two of 48 (a space), a pixel off.
  const std::vector<int> centres2 = {12, 38, 60, 84, 108, 156, 182, 204, 228, 276, 300, 324};
  const std::vector<int> gaps = {6, 14, 3, 8, 9, 5, 14, 3, 8, 15, 4};
  EXPECT_EQ(pattern(lineWordGaps(gaps, 10, centres2).words), "....|...|..");
  EXPECT_NE(pattern(lineWordGaps(gaps, 10).words), "....|...|..") << "the gaps alone mislead";
}

TEST(WordGaps, AFixedPitchIsTakenFromTheStepsBetweenGlyphCentres) {
  const struct {
    const char* name;
    std::vector<int> centres2;
    int pitch2;
  } cases[] = {
      {"monospaced, ink a pixel off its cells, spaces",
       {12, 36, 58, 84, 108, 156, 180, 202, 228, 276, 300},
       24},
      {"monospaced code, one-character tokens between spaces: steps of two cells the most",
       {12, 60, 108, 156, 204, 252, 300, 324, 372, 420, 444},
       24},
      {"proportional letters", {10, 30, 42, 66, 80, 110, 122, 150, 160, 190, 214}, 0},
      {"proportional words, a narrow letter or two among them",
       {20, 64, 110, 152, 176, 222, 266, 310, 334, 380, 426},
       0},
      {"proportional capitals, a space of a third of a cell",
       {12, 36, 60, 84, 108, 140, 164, 188, 212, 236, 260},
       0},
      {"too few glyphs to say", {12, 36, 60, 84, 108}, 0},
      {"nothing", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixedPitch2(c.centres2), c.pitch2);
  }
}

TEST(WordGaps, SmallTypeSplitsAtANarrowEmptyBand) {
  // x-height 15: letter gaps up to 3 pixels, word gaps from 5, a band of 0.13 x-heights.
  const std::vector<int> gaps = {1, 3, 0, 5, 2, 1, 6, 0, 3, 6, 1, 5, 2};
  EXPECT_EQ(pattern(wordGaps(gaps, 15)), "...|..|..|.|.");
  // The same with a word gap of 4 leaves no band: one word.
  const std::vector<int> banded = {1, 3, 0, 4, 2, 1, 6, 0, 3, 6, 1, 5, 2};
  EXPECT_EQ(pattern(wordGaps(banded, 15)), ".............");
}

TEST(WordGaps, OutlyingGapsDoNotMakeAClassOfTheirOwn) {
  // x-height 10, small type: letter gaps 0-2, word gaps 4-5. Pieces whose boxes overlap
  // far, or a gap of two spaces, must not become a class by themselves.
  const GapCase cases[] = {
      {"boxes overlapping far", {1, 0, 2, 5, 1, -20, 0, 4, 1, 2, 5, 1, 0}, "...|...|..|.."},
      {"a very wide gap", {1, 0, 5, 2, 1, 4, 0, 1, 5, 2, 40, 1, 0, 5, 1}, "..|..|..|.|..|."},
      {"both",
       {1, -20, 2, 5, 1, 2, 0, 5, 1, 2, 40, 1, 0, 4, 2, 0, 5, 1, 1, 4, 0},
       "...|...|..|..|..|..|."},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pattern(wordGaps(c.gaps, 10)), c.words);
  }
}

TEST(WordGaps, GapsCountInXHeights) {
  // The same pixels are word gaps on a small line and letter gaps on a large one.
  const std::vector<int> gaps = {12, 12, 12};
  EXPECT_EQ(pattern(wordGaps(gaps, 10)), "|||");
  EXPECT_EQ(pattern(wordGaps(gaps, 60)), "...");
  EXPECT_EQ(pattern(wordGaps(gaps, 0)), "|||") << "no x-height counts as 1";
}

TEST(WordGaps, ALineThatDoesNotSplitByItselfSplitsWhereThePagesLinesSplit) {
  // x-height 15. Two lines split by their own spacing (letter gaps to 3, word gaps from
  // 5: thresholds of 4 and 3.5 pixels); tightly set lines leave no empty band of their own.
  const std::vector<int> settled1 = {1, 3, 0, 5, 2, 1, 6, 0, 3, 6, 1, 5, 2};
  const std::vector<int> settled2 = {0, 1, 6, 1, 2, 5, 0, 7, 1};
  const std::vector<int> tight = {1, 3, 0, 4, 2, 1, 6, 0, 3, 6, 1, 5, 2};
  const std::vector<int> oneWord = {1, 3, 0, 2, 2, 1, 3, 0};
  const std::vector<int> wide = {30, 28, 33, 31};
  // A table's row: columns 50 and 60 apart, a word gap of 6 in its first cell ('Paper A4').
  const std::vector<int> row = {1, 3, 2, 3, 6, 1, 50, 2, 60, 3, 3, 3};
  ASSERT_EQ(pattern(wordGaps(tight, 15)), ".............") << "no split by itself";
  struct PageCase {
    const char* name;
    std::vector<std::vector<int>> lines;
    std::vector<const char*> words;
  };
  const PageCase cases[] = {
      {"a tight line among settled ones",
       {settled1, tight, settled2},
       {"...|..|..|.|.", "...|..|..|.|.", "..|..|.|."}},
      {"one word stays one",
       {settled1, oneWord, settled2},
       {"...|..|..|.|.", "........", "..|..|.|."}},
      {"widely spaced characters stay so",
       {settled1, wide, settled2},
       {"...|..|..|.|.", "||||", "..|..|.|."}},
      {"a table's row takes the page's spacing within its cells",
       {settled1, row, settled2},
       {"...|..|..|.|.", "....|.|.|...", "..|..|.|."}},
      {"one settled line is not the page's spacing",
       {settled1, tight},
       {"...|..|..|.|.", "............."}},
      {"no lines", {}, {}},
      {"lines without gaps", {{}, {}}, {"", ""}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<bool>> words =
        pageWordGaps(c.lines, std::vector<int>(c.lines.size(), 15));
    ASSERT_EQ(words.size(), c.words.size());
    for (std::size_t l = 0; l < words.size(); ++l) EXPECT_EQ(pattern(words[l]), c.words[l]);
  }
}

// A short line whose few gaps show an empty band between kerned letters and letters set
// a little apart ('Yours sincerely,' read 'Yo u rs s i n c e re I y,') settles at a
// fraction of the page's word spacing; it takes the page's. A line settled so near the
// page's own keeps its spacing.
TEST(WordGaps, ALineSettledByABandFarUnderThePagesSpacingTakesThePages) {
  const std::vector<int> prose = {2, 3, 1, 14, 2, 2, 3, 15, 2, 1, 13, 3};
  const std::vector<int> banded = {-4, -4, 6, -4, -4, 6, -4};
  const std::vector<int> near = {1, 1, 7, 1, 1, 7, 1};
  EXPECT_EQ(pattern(wordGaps(banded, 20)), "..|..|.") << "by itself";
  const std::vector<std::vector<bool>> words =
      pageWordGaps({prose, banded, near, prose}, {20, 20, 20, 20});
  EXPECT_EQ(pattern(words[1]), ".......");
  EXPECT_EQ(pattern(words[2]), pattern(wordGaps(near, 20)));
  EXPECT_EQ(pattern(words[0]), "...|...|..|.");
}

// 'Key points' in bold: a wide letter gap beside its one word gap makes two classes of its
// few gaps; the page's lines say the letter gap is none.
TEST(WordGaps, AShortLineWhoseClassesStandCloseTakesThePagesSpacing) {
  const std::vector<int> prose = {2, 3, 1, 14, 2, 2, 3, 15, 2, 1, 13, 3};
  const struct {
    const char* name;
    std::vector<int> gaps;
    const char* own;  // the line's split by itself
    const char* words;
  } cases[] = {
      {"a letter gap near the word gap", {1, 1, 10, 7, 3, 1, 2, 1}, "..||....", "..|....."},
      {"classes clearly apart keep their own split", {1, 1, 8, 1, 1, 8, 1}, "..|..|.", "..|..|."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pattern(wordGaps(c.gaps, 20)), c.own);
    EXPECT_EQ(pattern(pageWordGaps({prose, c.gaps, prose}, {20, 20, 20})[1]), c.words);
  }
}

TEST(WordGaps, ThePagesSpacingCountsInEachLinesXHeight) {
  // The settled lines' threshold is 0.25 x-heights: the tight line's word gaps of 4 to 6
  // pixels pass it on a line of their x-height, not on one twice as large.
  const std::vector<std::vector<int>> lines = {
      {1, 3, 0, 5, 2, 1, 6, 0, 3, 6, 1, 5, 2},
      {0, 1, 6, 1, 2, 5, 0, 7, 1},
      {1, 3, 0, 4, 2, 1, 6, 0, 3, 6, 1, 5, 2},
  };
  EXPECT_EQ(pattern(pageWordGaps(lines, {15, 15, 15})[2]), "...|..|..|.|.");
  EXPECT_EQ(pattern(pageWordGaps(lines, {15, 15, 30})[2]), ".............");
}

// Glyphs of `text` (spaces skipped), capitals and figures `tall` pixels high, the rest 20.
std::vector<ReadGlyph> readGlyphs(const std::string& text, int tall) {
  std::vector<ReadGlyph> glyphs;
  for (char c : text) {
    if (c == ' ') continue;
    const bool high = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    glyphs.push_back({std::string(1, c), high ? tall : 20});
  }
  return glyphs;
}

TEST(WordGaps, ALineOfCapitalsAloneCountsItsGapsInTheXHeightUnderThem) {
  const struct {
    const char* text;
    int xHeight;  // as measured on the line
    int tall;     // its capitals' height
    int unit;
  } cases[] = {
      {"VAT ID GB123456789", 28, 28, 20},
      {"SOUP OF THE DAY", 28, 28, 20},
      {"OK", 28, 28, 28},                 // too few to say
      {"VAT rD GB123", 28, 28, 20},       // a misread letter or two
      {"Flight BA123 at 9", 28, 28, 28},  // lower case: the x-height is its own
      {"SOUP OF THE DAY", 20, 28, 20},    // measured under the capitals already
      {"soup of the day", 20, 28, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wordGapXHeight(c.xHeight, readGlyphs(c.text, c.tall)), c.unit);
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
