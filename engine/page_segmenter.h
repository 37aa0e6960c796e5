// Cuts a page image into text lines and glyph boxes by brightness profiles.
#ifndef QUILLMARK_ENGINE_PAGE_SEGMENTER_H_
#define QUILLMARK_ENGINE_PAGE_SEGMENTER_H_

#include <vector>

#include "image/cimage.h"

namespace quillmark {

// One glyph's rectangle in page pixels. `right` is exclusive, `top` and `bottom` are
// inclusive rows holding ink in the glyph's columns.
struct GlyphBox {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// One line of text: the band of rows `top` (inclusive) to `bottom` (exclusive, the blank
// row that closed it) and its boxes left to right.
struct TextLine {
  int top = 0;
  int bottom = 0;
  std::vector<GlyphBox> boxes;
};

// A row (or, within a line, a column) is blank when its brightness sum equals the largest
// sum of its kind; every darker run between blank ones is a line (or a glyph). Runs that
// reach the image's bottom (or right) edge are dropped.
class PageSegmenter {
 public:
  PageSegmenter() = default;

  // Finds the lines, then their glyphs, then sorts `widths` and sets `medianWidth`.
  // Called once per segmenter; without an image it finds nothing.
  void segment();
  // Appends the page's lines, without boxes, to `lines`.
  void findLines();
  // Fills the boxes of every line in `lines` and appends their widths to `widths`.
  void findGlyphs();
  // A copy of `lines`, boxes included.
  std::vector<TextLine> getLines() const;

  const CImage* image = nullptr;  // not owned
  std::vector<TextLine> lines;
  int medianWidth = 0;  // widths[n / 2] after segment; 0 when the page has no box
  std::vector<int> widths;

 private:
  void findGlyphsOfLine(TextLine& line);
};

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_PAGE_SEGMENTER_H_
