// What the reading path found on a page: a plain structure of pages, lines, words and
// glyphs, each with its box in page pixels and its confidence. The tool prints it as text,
// TSV or hOCR; library users read the fields directly.
//
// Values only: a PageResult owns everything in it and copies like any vector. Building one
// throws only std::bad_alloc. The free functions below are pure and thread-safe.
#ifndef QUILLMARK_READER_PAGE_RESULT_H_
#define QUILLMARK_READER_PAGE_RESULT_H_

#include <functional>
#include <string>
#include <vector>

namespace quillmark {
namespace reader {

// A rectangle in page pixels, origin at the top-left: `left` and `top` inclusive, `right`
// and `bottom` exclusive, so width = right - left. An empty box has zero width or height.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// The smallest box holding both; an empty box counts as nothing.
Box unite(const Box& a, const Box& b);

// One recognised glyph. `text` is its character in UTF-8 (one byte for ASCII); "~" when
// no class matched. `confidence` is the network's best output, clamped to [0, 1];
// `margin` is the best output minus the second best (0 to 1): small means "could be
// another character".
struct Glyph {
  Box box;
  std::string text;
  double confidence = 0.0;
  double margin = 0.0;
};

// Glyphs between two word gaps, left to right. `confidence` is the lowest of its glyphs'.
struct Word {
  Box box;
  std::vector<Glyph> glyphs;
  double confidence = 0.0;

  std::string text() const;  // the glyphs' texts joined
};

// One text line, top to bottom on the page. `baseline` is the row the glyphs stand on
// (page y of the first row below the body of x), `xHeight` the height of a lower-case x in
// pixels, both estimated from the line's own glyphs (0 when the line is too short to say).
struct Line {
  Box box;
  int baseline = 0;
  int xHeight = 0;
  int block = 0;  // the block of text it belongs to (a column), in reading order from 0
  std::vector<Word> words;

  std::string text() const;  // the words joined by single spaces
};

// One page. `index` counts from 0 within its file (a multi-page TIFF has several).
// `width` and `height` are the page image's, after preparation (deskew keeps the size).
struct PageResult {
  int index = 0;
  int width = 0;
  int height = 0;
  std::vector<Line> lines;

  // One line of text per line, each ended by "\n"; "" for a page with no text.
  std::string text() const;
};

// Fills every word's box and confidence from its glyphs and every line's box from its
// words; words without glyphs are dropped, then lines without words.
void settleBoxes(PageResult& page);

// Drops the line's empty words and appends each word to the one before it where
// `join(before, word)` says so (word boxes are left for settleBoxes).
void joinWords(Line& line, const std::function<bool(const Word& before, const Word& word)>& join);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_PAGE_RESULT_H_
