// Gaps between a line's glyphs measured along its slant. Italic letters lean, so their
// boxes overlap where their ink does not: a y's tail reaches back under the word before,
// a k's arm forward over the word after, and word gaps shrink to letter gaps. The
// line's slant is the median lean of its letter-sized glyphs (how far their ink moves
// right for each row up); a line leaning less than kLeastSlant is upright, and its gaps
// are its boxes' gaps above the baseline (a descender's tail reaching under its neighbour
// does not narrow them). Otherwise each glyph's ink is sheared upright
// about the baseline and a gap is that of the sheared boxes, or the boxes' own where
// that is wider.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_SLANTED_GAPS_H_
#define QUILLMARK_READER_SLANTED_GAPS_H_

#include <vector>

#include "reader/page_layout.h"

namespace quillmark {
namespace reader {

// Italic faces lean by 0.15 to 0.25 (9 to 14 degrees); upright glyphs by less than this.
constexpr double kLeastSlant = 0.1;

// The lean of `cuts` (columns right per row up), 0 for an upright line.
double lineSlant(const PageLayout& layout, const LayoutLine& line,
                 const std::vector<GlyphCut>& cuts);

// The blank columns between cut g and cut g + 1 for each g, along `slant` (negative
// when they overlap); with a slant of 0 the boxes' gaps.
std::vector<int> slantedGaps(const PageLayout& layout, const LayoutLine& line,
                             const std::vector<GlyphCut>& cuts, double slant);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_SLANTED_GAPS_H_
