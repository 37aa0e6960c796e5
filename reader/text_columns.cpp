#include "reader/text_columns.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace quillmark {
namespace reader {

namespace {

struct Span {
  int left = 0, right = 0;  // blank columns [left, right)
};

// The line's blanks between glyphs at least kLeastGutter x-heights wide.
std::vector<Span> wideBlanks(const LayoutLine& line) {
  std::vector<Span> blanks;
  const double least = kLeastGutter * std::max(1, line.xHeight);
  int right = INT_MIN;
  for (const GlyphCut& glyph : line.glyphs) {
    if (right != INT_MIN && glyph.box.left - right >= least)
      blanks.push_back({right, glyph.box.left});
    right = std::max(right, glyph.box.right);
  }
  return blanks;
}

// The line with only its glyphs whose centre lies left (`left`) or right of `at`.
LayoutLine sideOf(const LayoutLine& line, int at, bool left) {
  LayoutLine side;
  side.baseline = line.baseline;
  side.xHeight = line.xHeight;
  side.strokeWidth = line.strokeWidth;
  for (const GlyphCut& glyph : line.glyphs) {
    if ((glyph.box.left + glyph.box.right < 2 * at) == left) {
      side.glyphs.push_back(glyph);
      side.box = unite(side.box, glyph.box);
    }
  }
  return side;
}

std::size_t glyphsOn(const LayoutLine& line, int at, bool left) {
  std::size_t count = 0;
  for (const GlyphCut& glyph : line.glyphs) {
    count += (glyph.box.left + glyph.box.right < 2 * at) == left;
  }
  return count;
}

// Whether the line stands wholly on one side of the gutter [left, right).
bool besideGutter(const LayoutLine& line, const Span& gutter) {
  return line.box.right <= gutter.right || line.box.left >= gutter.left;
}

}  // namespace

void splitTextColumns(PageLayout& layout) {
  std::vector<LayoutLine>& lines = layout.lines;
  std::vector<LayoutLine> ordered;
  // Lines outside columns make one block until the next columns; each column is one.
  int next = 0;      // the next block number not given
  int current = -1;  // the block of the lines outside columns going on, if any
  // A column's lines, themselves split where they hold columns of their own (a page of
  // three), their blocks numbered on.
  const auto addColumn = [&ordered, &next](std::vector<LayoutLine> column) {
    PageLayout part;
    part.lines = std::move(column);
    splitTextColumns(part);
    int most = next - 1;
    for (LayoutLine& line : part.lines) {
      line.block += next;
      most = std::max(most, line.block);
      ordered.push_back(std::move(line));
    }
    next = most + 1;
  };
  std::size_t l = 0;
  while (l < lines.size()) {
    // The longest run from line l sharing one gutter: the blank's columns common to all.
    std::size_t end = l;
    Span gutter;
    for (const Span& blank : wideBlanks(lines[l])) {
      Span common = blank;
      std::size_t e = l + 1;
      for (; e < lines.size(); ++e) {
        bool shared = false;
        for (const Span& following : wideBlanks(lines[e])) {
          const Span both{std::max(common.left, following.left),
                          std::min(common.right, following.right)};
          if (both.right - both.left >= std::max(1, lines[e].xHeight)) {
            common = both, shared = true;
            break;
          }
        }
        if (!shared) break;
      }
      if (e - l > end - l) end = e, gutter = common;
    }
    std::size_t leftGlyphs = 0, rightGlyphs = 0;
    const int at = (gutter.left + gutter.right) / 2;
    for (std::size_t i = l; i < end; ++i) {
      leftGlyphs += glyphsOn(lines[i], at, true);
      rightGlyphs += glyphsOn(lines[i], at, false);
    }
    const std::size_t run = end - l;
    if (run < static_cast<std::size_t>(kLeastGutterLines) ||
        leftGlyphs < kLeastColumnGlyphs * run || rightGlyphs < kLeastColumnGlyphs * run) {
      if (current < 0) current = next++;
      lines[l].block = current;
      ordered.push_back(std::move(lines[l]));
      ++l;
      continue;
    }
    current = -1;
    // A column's short last lines, below the block, on one side of the gutter.
    while (end < lines.size() && besideGutter(lines[end], gutter) &&
           wideBlanks(lines[end]).empty()) {
      ++end;
    }
    std::vector<LayoutLine> left, right;
    for (std::size_t i = l; i < end; ++i) {
      LayoutLine leftSide = sideOf(lines[i], at, true);
      LayoutLine rightSide = sideOf(lines[i], at, false);
      if (!leftSide.glyphs.empty()) left.push_back(std::move(leftSide));
      if (!rightSide.glyphs.empty()) right.push_back(std::move(rightSide));
    }
    addColumn(std::move(left));
    addColumn(std::move(right));
    l = end;
  }
  lines = std::move(ordered);
}

}  // namespace reader
}  // namespace quillmark
