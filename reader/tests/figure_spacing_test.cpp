#include "reader/figure_spacing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// A line typeset on a figure pitch of 12 (x-height 10): every digit 12 wide with its ink
// centred (a 1 only 4 wide), letters and '/' 10, ':' '.' ',' '-' 5, '$' '%' 12, ' ' a space of 6
// and a word break; '|' is a word break of no width, as a wide-celled 1 can make.
Line lineOf(const std::string& text) {
  Line line;
  line.xHeight = 10;
  line.baseline = 30;
  line.words.emplace_back();
  int x = 0;
  for (char c : text) {
    if (c == ' ' || c == '|') {
      if (c == ' ') x += 6;
      line.words.emplace_back();
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    const int advance = digit || c == '$' || c == '%'                    ? 12
                        : (c == ':' || c == '.' || c == ',' || c == '-') ? 5
                                                                         : 10;
    const int ink = c == '1' ? 4 : advance - 2;
    Glyph glyph;
    glyph.text = std::string(1, c);
    glyph.box = Box{x + (advance - ink) / 2, 20, x + (advance - ink) / 2 + ink, 30};
    line.words.back().glyphs.push_back(glyph);
    x += advance;
  }
  return line;
}

TEST(FigureSpacing, WordsSplitInsideANumberAreJoined) {
  const struct {
    const char* read;
    const char* joined;
  } cases[] = {
      {"at 1|0:20 and 1|1|:05", "at 10:20 and 11:05"},
      {"$1|8.40 or 1|5% 2024", "$18.40 or 15% 2024"},
      {"l|0:20 at 9:45", "l0:20 at 9:45"},  // a one read as l joins too
      {"and I|l|:05.", "and Il:05."},       // a sure bar alone before a number, twice
      {"I 12 times", "I 12 times"},         // a real I keeps its space
      {"9:50, 10:20 and 10 20", "9:50, 10:20 and 10 20"},  // real spaces stay
      {"ab|cd 12 34", "ab cd 12 34"},                      // letters are not figures
      {"due 31|/12|/2026, p. 12-|14", "due 31/12/2026, p. 12-14"},
      {"5 -3 and 12- 14 a/ 12", "5 -3 and 12- 14 a/ 12"},  // real spaces stay
      {"VAT GB|123456789 and A|113", "VAT GB123456789 and A113"},
      {"at $|1,250 or A-|113 or #|12", "at $1,250 or A-113 or #12"},
      {"end. 12 or 3, 12 and (x) 12", "end. 12 or 3, 12 and (x) 12"},  // real spaces stay
      {"page 12 or Room 1 and B 12", "page 12 or Room 1 and B 12"},    // real spaces stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page;
    page.lines.push_back(lineOf(c.read));
    joinFigures(page);
    EXPECT_EQ(page.text(), std::string(c.joined) + "\n");
  }
}

// A line of words, each after the blank given, in a face whose one stands 2 pixels wide
// in a cell of 14, 5 from its left (FreeSans), other figures 12 wide, letters 10 in cells
// of 12 (x-height 16).
Line wideCellLine(const std::vector<std::pair<std::string, int>>& words) {
  Line line;
  line.xHeight = 16;
  line.baseline = 30;
  int x = 0;
  for (const auto& [text, space] : words) {
    line.words.emplace_back();
    x += space;
    for (char c : text) {
      const bool digit = c >= '0' && c <= '9';
      const int advance = digit ? 14 : 12, left = c == '1' ? 5 : 1;
      const int ink = c == '1' ? 2 : advance - 2;
      Glyph glyph;
      glyph.text = std::string(1, c);
      glyph.box = Box{x + left, 16, x + left + ink, 30};
      line.words.back().glyphs.push_back(glyph);
      x += advance;
    }
  }
  return line;
}

// The blank a space leaves before a one, less the one's cell side, is still most of a
// space; inside '12' what is left is a side bearing. A bar at the end of a word of
// letters is its l, not a one, and a line too short to measure its own word gap still
// tells a space before a one from an identifier's letters.
TEST(FigureSpacing, ASpaceBeforeAOneInAWideCellStays) {
  const struct {
    std::vector<std::pair<std::string, int>> words;
    const char* text;
  } cases[] = {
      {{{"at", 0}, {"5", 6}, {"1", 6}, {"2", 0}, {"noon", 6}, {"34", 6}, {"x", 6}},
       "at 5 12 noon 34 x\n"},
      {{{"Call", 0}, {"555", 4}, {"now", 6}}, "Call 555 now\n"},
      {{{"Weight", 0}, {"12", 6}}, "Weight 12\n"},
      {{{"GB", 0}, {"123", 0}}, "GB123\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PageResult page;
    page.lines.push_back(wideCellLine(c.words));
    joinFigures(page);
    EXPECT_EQ(page.text(), c.text);
  }
}

// A bar beside a number joins it only when the network doubted it was a letter: a
// confident I after a price is the next word, a doubted one a misread one.
TEST(FigureSpacing, AConfidentBarBesideANumberStaysAWord) {
  const struct {
    double margin;
    const char* text;
  } cases[] = {{0.9, "$18.40 I said"}, {0.1, "$18.40I said"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    PageResult page;
    page.lines.push_back(lineOf("$18.40|I said"));
    page.lines[0].words[1].glyphs[0].margin = c.margin;
    joinFigures(page);
    EXPECT_EQ(page.text(), std::string(c.text) + "\n");
  }
}

// A line's pitch holds for that line: a line of figures alone, whose x-height came out
// at half the others', gave the page a pitch twice the other lines' in x-heights.
TEST(FigureSpacing, EachLineIsJoinedByItsOwnPitch) {
  const struct {
    const char* read;
    const char* joined;
  } cases[] = {
      {"call 555 1234 or 1 800 11 11", "call 555 1234 or 1 800 11 11"},
      {"at 1|0:20 or 1|1 and 55", "at 10:20 or 11 and 55"},
      // Too few pairs for its own pitch: the page's, but never across a word gap.
      {"call me at 5 12 now", "call me at 5 12 now"},
      {"at 1|2 or 9", "at 12 or 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    const std::string figures = "1990 2024 1066 10 11 12 1 2";
    PageResult page;
    page.lines.push_back(lineOf(figures));
    page.lines[0].xHeight = 5;
    page.lines.push_back(lineOf(c.read));
    joinFigures(page);
    EXPECT_EQ(page.text(), figures + "\n" + c.joined + "\n");
  }
}

// A page with no two figures side by side within a word takes the usual pitch of
// figures, 1.05 x-heights: a one's wide cell closes up, a space between figures stays.
TEST(FigureSpacing, APageOfFewNumbersTakesTheUsualPitch) {
  const struct {
    const char* read;
    const char* joined;
  } cases[] = {
      {"1|0 at 5", "10 at 5"},
      {"(1|2.4 MB)", "(12.4 MB)"},
      {"1 0 at 5", "1 0 at 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page;
    page.lines.push_back(lineOf(c.read));
    joinFigures(page);
    EXPECT_EQ(page.text(), std::string(c.joined) + "\n");
  }
  PageResult empty;
  joinFigures(empty);
  EXPECT_TRUE(empty.lines.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
