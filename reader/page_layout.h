// The layout of a prepared page as the reading path cuts it, before any recognition:
// text lines (each with its baseline and x-height) holding glyph cuts, every cut made of
// whole ink components. Parts of one glyph are merged (the dot of an i or j, the bars of
// =, the rings of %, the dots of ; : ? !, the ticks of "); the dots of an ellipsis stay
// apart. Specks (components far smaller than the line's strokes, or placed where no mark
// of the line sits) are dropped. Touching glyphs are still one cut here: the reader
// splits them with the network's help (touching_split.h).
//
// layoutPage is a pure function: thread-safe, throws only std::bad_alloc. The layout is
// a value that owns its components.
#ifndef QUILLMARK_READER_PAGE_LAYOUT_H_
#define QUILLMARK_READER_PAGE_LAYOUT_H_

#include <algorithm>
#include <climits>
#include <vector>

#include "image/grey_image.h"
#include "image/ink_components.h"
#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// One glyph as cut: the components it is made of, and for a piece of a split component
// the page columns it keeps, [fromX, toX).
struct GlyphCut {
  Box box;                 // the tight box of its ink
  std::vector<int> parts;  // indexes into PageLayout::components
  // The parts among them that are marks stacked on a letter (the dot of an i, or a speck
  // that fell above an s): the reader asks the network whether the glyph reads better
  // without them.
  std::vector<int> stacked;
  int fromX = INT_MIN;
  int toX = INT_MAX;
  // A piece cut along a path rather than at a column: from page row leftTop on, row
  // leftTop + k keeps columns from leftPath[k]; from rightTop on, columns before
  // rightPath[k] (both within [fromX, toX); rows the paths do not reach keep those).
  int leftTop = 0;
  std::vector<int> leftPath;
  int rightTop = 0;
  std::vector<int> rightPath;
};

// The columns [from, to) `cut` keeps in page row `y`.
void rowSpan(const GlyphCut& cut, int y, int& from, int& to);

struct LayoutLine {
  Box box;
  int baseline = 0;              // as Line::baseline
  int xHeight = 0;               // as Line::xHeight; at least 1
  int strokeWidth = 1;           // the typical stroke thickness, in pixels
  int block = 0;                 // the block of text (a column) it belongs to, from 0
  std::vector<GlyphCut> glyphs;  // left to right
};

struct PageLayout {
  std::vector<InkComponent> components;
  std::vector<LayoutLine> lines;  // top to bottom
};

// The layout of a binarised page (0 ink, 255 paper). `enlargement`: how many times the
// page was enlarged before it was prepared (small text is read enlarged), where a mark
// as small as a page pixel is not a speck.
PageLayout layoutPage(const GreyImage& ink, int enlargement = 1);

// The same from components already found.
PageLayout layoutComponents(std::vector<InkComponent> components, int enlargement = 1);

// The cut's own ink as a box-sized image (0 ink, 255 paper): only its components' pixels
// within its columns, so a neighbour reaching into the box is left out.
GreyImage cutInk(const PageLayout& layout, const GlyphCut& cut);

// The tight box of the cut's ink within its columns; empty when it holds none.
Box inkBox(const PageLayout& layout, const GlyphCut& cut);

// Calls `visit(x, y)` for every pixel of the cut's own ink within its columns (and
// paths), in page coordinates.
template <typename Visit>
void forEachCutInk(const PageLayout& layout, const GlyphCut& cut, Visit visit) {
  for (int index : cut.parts) {
    const InkComponent& c = layout.components[index];
    for (int y = 0; y < c.height; ++y) {
      int from = 0, to = 0;
      rowSpan(cut, c.top + y, from, to);
      const int x0 = std::max(c.left, from);
      const int x1 = std::min(c.left + c.width, to);
      const std::uint8_t* row = c.mask.data() + static_cast<std::size_t>(y) * c.width - c.left;
      for (int x = x0; x < x1; ++x) {
        if (row[x]) visit(x, c.top + y);
      }
    }
  }
}

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_PAGE_LAYOUT_H_
