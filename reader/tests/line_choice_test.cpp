/*
 * Checks how moreConfidentGlyphs merges two readings of one page, keeping the first except where
 * the second read a glyph better by a set margin. The helpers build a reading from glyph spans
 * alone: lineOf makes lines of words, and pageOf puts them on a page and runs settleBoxes over it.
 * The tests then compare the merged text and the table of sources, which tells for each glyph
 * which reading it came from and its place there.
 */
#include "reader/line_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// A glyph of a test line: its text, columns [left, right) and confidence.
struct Drawn {
  char text;
  int left, right;
  double confidence;
};

// A line at `top` of the given words.
Line lineOf(int top, const std::vector<std::vector<Drawn>>& words) {
  Line line;
  for (const std::vector<Drawn>& drawn : words) {
    Word word;
    for (const Drawn& d : drawn) {
      Glyph glyph;
      // Each glyph is 20 rows tall, so lines at tops 0 and 1 share 19 rows, while lines at 0 and
      // 40 or 100 share none.
      glyph.box = {d.left, top, d.right, top + 20};
      glyph.text = std::string(1, d.text);
      glyph.confidence = d.confidence;
      word.glyphs.push_back(glyph);
    }
    line.words.push_back(word);
  }
  return line;
}

PageResult pageOf(std::vector<Line> lines) {
  PageResult page;
  page.width = 400;
  page.height = 200;
  page.lines = std::move(lines);
  settleBoxes(page);
  return page;
}

TEST(MoreConfidentGlyphs, PiecesGiveWayToAGlyphReadFarBetterWhole) {
  // Confidences near the limit are written from the margin itself, 0.05 to either side, so the
  // cases follow the constant if it changes.
  const double m = kWholeGlyphMargin;
  struct Case {
    const char* name;
    Line first, second;
    std::string text;
    std::vector<bool> fromSecond;  // per glyph of the result
  };
  // In the first case the whole glyph beats the weaker piece, 0.5, by the margin and 0.05 more,
  // but the stronger, 0.6, by 0.05 less than the margin: it need not beat both by the full margin.
  // Its second line also lies a row lower and must still pair.
  const Case cases[] = {
      {"two pieces, one glyph read far better",
       lineOf(0, {{{'l', 0, 4, 0.6}, {'u', 5, 10, 0.5}, {'n', 12, 18, 0.9}}}),
       lineOf(1, {{{'h', 0, 10, 0.5 + m + 0.05}, {'n', 12, 18, 0.7}}}),
       "hn",
       {true, false}},
      {"two pieces, one glyph read only a little better: the pieces stay",
       lineOf(0, {{{'c', 0, 5, 0.8}, {'l', 6, 9, 0.85}}}),
       lineOf(0, {{{'d', 0, 9, 0.8 + m - 0.05}}}),
       "cl",
       {false, false}},
      {"one glyph either way, read far better from the second",
       lineOf(0, {{{'o', 0, 6, 0.8}}, {{'c', 10, 15, 0.3}}}),
       lineOf(0, {{{'o', 0, 6, 0.9}}, {{'e', 10, 15, 0.3 + m + 0.05}}}),
       "o e",
       {false, true}},
      {"the second cut in more pieces: the first stays",
       lineOf(0, {{{'k', 0, 10, 0.3}}}),
       lineOf(0, {{{'l', 0, 4, 0.9}, {':', 6, 10, 0.9}}}),
       "k",
       {false}},
      {"a glyph of the second across a word gap of the first: both words stay",
       lineOf(0, {{{'a', 0, 5, 0.3}}, {{'b', 9, 14, 0.3}}}),
       lineOf(0, {{{'m', 0, 14, 0.95}}}),
       "a b",
       {false, false}},
      {"a glyph of the first the second has nothing at: it stays",
       lineOf(0, {{{'a', 0, 5, 0.9}, {'.', 7, 8, 0.4}}}),
       lineOf(0, {{{'a', 0, 5, 0.9}}}),
       "a.",
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageResult first = pageOf({c.first}), second = pageOf({c.second});
    std::vector<std::vector<GlyphSource>> sources;
    const PageResult made = moreConfidentGlyphs(first, second, &sources);
    EXPECT_EQ(made.text(), c.text + "\n");
    EXPECT_EQ(made.width, first.width);
    ASSERT_EQ(made.lines.size(), 1u);
    ASSERT_EQ(sources.size(), 1u);
    // The entries of a line run on across its words; the sizes are asserted first because the loop
    // below indexes both lists by the same g.
    ASSERT_EQ(sources[0].size(), c.fromSecond.size());
    std::vector<const Glyph*> glyphs;
    for (const Word& word : made.lines[0].words) {
      for (const Glyph& glyph : word.glyphs) glyphs.push_back(&glyph);
    }
    ASSERT_EQ(glyphs.size(), c.fromSecond.size());
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      EXPECT_EQ(sources[0][g].second, c.fromSecond[g]) << g;
      // The source named is the glyph taken.
      const Line& from = (sources[0][g].second ? second : first).lines[0];
      // Counts down through the words to the glyph named: for the e of "o e", index 1, the o takes
      // it to 0 and the e matches. Past that it is negative, so nothing matches twice.
      int index = sources[0][g].glyph;
      const Glyph* named = nullptr;
      for (const Word& word : from.words) {
        for (const Glyph& glyph : word.glyphs) {
          if (index-- == 0) named = &glyph;
        }
      }
      // Stays null when the index lies outside the line, so this must stop the test before the
      // pointer is read.
      ASSERT_NE(named, nullptr) << g;
      EXPECT_EQ(glyphs[g]->text, named->text) << g;
      EXPECT_EQ(glyphs[g]->box.left, named->box.left) << g;
    }
    // Words take their confidence from the glyphs they hold now.
    EXPECT_DOUBLE_EQ(made.lines[0].words[0].confidence,
                     made.lines[0].words[0].glyphs.front().confidence <
                             made.lines[0].words[0].glyphs.back().confidence
                         ? made.lines[0].words[0].glyphs.front().confidence
                         : made.lines[0].words[0].glyphs.back().confidence);
  }
}

TEST(MoreConfidentGlyphs, LinesThatDoNotPairLeaveTheFirstReading) {
  // At 0.3 against 0.95 over the same columns, these pieces would be replaced if the lines paired,
  // so an unchanged "lu" shows that no pairing took place.
  const Line broken = lineOf(0, {{{'l', 0, 4, 0.3}, {'u', 5, 10, 0.3}}});
  const Line whole = lineOf(0, {{{'h', 0, 10, 0.95}}});
  struct Case {
    const char* name;
    PageResult first, second;
  };
  const Case cases[] = {
      {"a line more", pageOf({broken}), pageOf({whole, lineOf(40, {{{'x', 0, 5, 0.9}}})})},
      {"a line elsewhere", pageOf({broken}), pageOf({lineOf(100, {{{'h', 0, 10, 0.95}}})})},
      {"nothing read the second time", pageOf({broken}), pageOf({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<GlyphSource>> sources;
    const PageResult made = moreConfidentGlyphs(c.first, c.second, &sources);
    EXPECT_EQ(made.text(), "lu\n");
    // The sources are filled in even when nothing is merged, each glyph naming its own place in
    // the first reading.
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(sources[0].size(), 2u);
    EXPECT_FALSE(sources[0][0].second);
    EXPECT_EQ(sources[0][1].glyph, 1);
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
