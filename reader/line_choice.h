// Two readings of one page, its ink cut two ways, made one. Small text is read enlarged
// with its thin gaps cut open, and a thin face's hairlines (the shoulder of an h or n, the
// bar of an e) are as light as those gaps or lighter than the threshold: cut or dropped,
// a glyph falls apart into pieces that read as other letters (`handing` as `lutnding`).
// Read again from another cut of the page (the ink before the gaps were cut open, or at a
// lighter threshold), where such a glyph is whole, a glyph the network believes much
// more than the least of the pieces the first reading has in its place is taken whole; a
// near tie keeps the pieces, since those cuts also run neighbours together (`cl` read as
// a `d`).
//
// Pure functions of their arguments: thread-safe, throw only std::bad_alloc.
#ifndef QUILLMARK_READER_LINE_CHOICE_H_
#define QUILLMARK_READER_LINE_CHOICE_H_

#include <vector>

#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// How much better than the least of the first reading's pieces the second reading's
// glyphs in their place must read, the least of them (chosen on the reading benchmark's
// 10-16 px and half-size pages: at 0.1 and under, more neighbours run together in the
// uncut ink took the place of glyphs read right).
constexpr double kWholeGlyphMargin = 0.15;

// Where a glyph of the page made one came from: `second` true for the second reading,
// `glyph` its index among the glyphs of its line there (counted across the line's words).
struct GlyphSource {
  bool second = false;
  int glyph = 0;
};

// `first` and `second` (the same page, the same boxes' pixels) made one: where their lines
// pair up (as many, each pair's boxes overlapping by more than half the smaller one's
// height and width), the glyphs of each line of `first` whose columns a run of no more of
// `second`'s glyphs covers (each overlapping its neighbour in the other reading by more
// than half the narrower one's width), all in one word, are replaced by those when they
// read better by more than kWholeGlyphMargin, least against least. Words, lines and their
// order stay `first`'s; lines that do not pair leave `first` as it is. `sources`, when
// given, receives for each line of the result where each of its glyphs came from, and
// the result's lines are `first`'s in number.
PageResult moreConfidentGlyphs(const PageResult& first, const PageResult& second,
                               std::vector<std::vector<GlyphSource>>* sources = nullptr);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_LINE_CHOICE_H_
