// Drawing test pages for the reading path: glyph-like shapes placed against a baseline.
#ifndef QUILLMARK_READER_TESTS_GLYPH_DRAWING_H_
#define QUILLMARK_READER_TESTS_GLYPH_DRAWING_H_

#include "image/grey_image.h"

namespace quillmark {
namespace reader {
namespace testing {

// Ink (0) over columns [x, x + w) and rows [y, y + h).
inline void fill(GreyImage& page, int x, int y, int w, int h) {
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) page.set(c, r, 0);
  }
}

// A hollow box with strokes `stroke` thick: an o-like glyph.
inline void frame(GreyImage& page, int x, int y, int w, int h, int stroke = 3) {
  fill(page, x, y, w, stroke);
  fill(page, x, y + h - stroke, w, stroke);
  fill(page, x, y, stroke, h);
  fill(page, x + w - stroke, y, stroke, h);
}

// Draws a line of o-like glyphs of x-height 20 standing on `baseline`: `text` uses 'o'
// for a 14-wide glyph, 'l' for a tall stem, ' ' for a word gap; the glyphs are 4 apart.
// Returns the column after the last glyph.
inline int drawWords(GreyImage& page, int x, int baseline, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ' ') {
      x += 12;
    } else if (*c == 'l') {
      fill(page, x, baseline - 28, 3, 28);
      x += 3 + 4;
    } else {
      frame(page, x, baseline - 20, 14, 20);
      x += 14 + 4;
    }
  }
  return x;
}

}  // namespace testing
}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_TESTS_GLYPH_DRAWING_H_
