#include "reader/text_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// A line of glyphs 8 wide and 2 apart (x-height 10) from column `x`, `count` of them, on
// row `y`; a name for it in its glyphs' `parts` so that the order can be checked.
void addGlyphs(LayoutLine& line, int x, int count, int name) {
  for (int g = 0; g < count; ++g, x += 10) {
    GlyphCut glyph;
    glyph.box = Box{x, line.baseline - 10, x + 8, line.baseline};
    glyph.parts = {name};
    line.glyphs.push_back(glyph);
    line.box = unite(line.box, glyph.box);
  }
}

// Lines of `left` and `right` glyphs on each side of a gutter at column 400 (none where
// 0), one line every 20 rows; each side's glyphs named 2 * line and 2 * line + 1.
PageLayout page(const std::vector<std::pair<int, int>>& sides) {
  PageLayout layout;
  for (std::size_t l = 0; l < sides.size(); ++l) {
    LayoutLine line;
    line.baseline = 20 + 20 * static_cast<int>(l);
    line.xHeight = 10;
    addGlyphs(line, 400 - 10 * sides[l].first - 40, sides[l].first, 2 * static_cast<int>(l));
    addGlyphs(line, 420, sides[l].second, 2 * static_cast<int>(l) + 1);
    layout.lines.push_back(line);
  }
  return layout;
}

// The names of the lines in reading order: each line's first glyph's, and 100 times its
// block.
std::vector<int> order(const PageLayout& layout) {
  std::vector<int> names;
  for (const LayoutLine& line : layout.lines) {
    names.push_back(100 * line.block + line.glyphs.front().parts[0]);
  }
  return names;
}

// A page of three columns: each a block, read left to right.
TEST(TextColumns, ThreeColumnsAreReadOneAfterAnother) {
  PageLayout layout;
  for (int l = 0; l < 4; ++l) {
    LayoutLine line;
    line.baseline = 20 + 20 * l;
    line.xHeight = 10;
    addGlyphs(line, 0, 25, 3 * l);
    addGlyphs(line, 300, 25, 3 * l + 1);
    addGlyphs(line, 600, 25, 3 * l + 2);
    layout.lines.push_back(line);
  }
  splitTextColumns(layout);
  EXPECT_EQ(order(layout), (std::vector<int>{0, 3, 6, 9, 101, 104, 107, 110, 202, 205, 208, 211}));
}

TEST(TextColumns, TwoColumnsOfProseAreReadColumnByColumn) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> sides;
    std::vector<int> order;
  } cases[] = {
      {"two columns", {{30, 30}, {30, 30}, {30, 30}}, {0, 2, 4, 101, 103, 105}},
      {"the left column's short last line",
       {{30, 30}, {30, 30}, {30, 30}, {12, 0}},
       {0, 2, 4, 6, 101, 103, 105}},
      {"a heading across both, then the columns",
       {{0, 0}, {30, 30}, {30, 30}, {30, 30}},
       {0, 102, 104, 106, 203, 205, 207}},
      {"narrow columns, a newspaper's", {{18, 17}, {17, 18}, {18, 17}}, {0, 2, 4, 101, 103, 105}},
      {"a table's short cells stay rows", {{30, 6}, {30, 6}, {30, 6}}, {0, 2, 4}},
      {"a table's cells of a line or two of words", {{14, 12}, {15, 13}, {14, 12}}, {0, 2, 4}},
      {"two lines are no block", {{30, 30}, {30, 30}}, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageLayout layout = page(c.sides);
    if (c.sides[0].first == 0) {  // the heading: one line across the gutter
      layout.lines[0] = LayoutLine();
      layout.lines[0].baseline = 20;
      layout.lines[0].xHeight = 10;
      addGlyphs(layout.lines[0], 200, 40, 0);
    }
    splitTextColumns(layout);
    EXPECT_EQ(order(layout), c.order);
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
