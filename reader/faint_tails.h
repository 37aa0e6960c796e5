// The faint or short tail of a small comma, and the faded dot of a blurred i. Text of 10 to
// 12 pixels per em, or a page scaled down,
// draws a comma's tail as a light grey of a pixel's width that the threshold drops: its
// ink is the head alone, as round as a period's. In the page's grey the tail is still
// there, under the head.
//
// Pure: reads only its arguments; thread-safe; throws nothing.
#ifndef QUILLMARK_READER_FAINT_TAILS_H_
#define QUILLMARK_READER_FAINT_TAILS_H_

#include "image/grey_image.h"
#include "reader/page_result.h"

#include <cstddef>
#include <vector>

namespace quillmark {
namespace reader {

// Whether `grey` (a page read `enlargement` times enlarged, paper 255) holds a tail under
// the dot whose ink box is `dot`: in the middle half of the dot's columns (a bracket's
// or brace's foot beside a period reaches into its outer ones), in the second page pixel
// below its ink (the first is the grey edge the enlargement spreads around any ink), grey
// at least a twelfth as dark as the dot's darkest.
bool faintTailBelow(const GreyImage& grey, const Box& dot, int enlargement);

// Whether the dot `boxes[dot]` (a line's glyph boxes left to right, on a page read
// `enlargement` times enlarged) reaches more than half a page pixel below both the line's
// `baseline` and the bottoms of the glyphs around it (the median of the up to three each
// side at least 0.6 `xHeight` tall): 10 px type's comma is a head and a pixel of tail, as
// round as a period in a 16 x 16 grid, and only hangs lower. The neighbours keep a period
// at the end of a line turned a little, which drifts from the line's one baseline.
bool hangsBelowItsNeighbours(const std::vector<Box>& boxes, std::size_t dot, int baseline,
                             int xHeight, int enlargement);

// Whether the period `boxes[dot]` of a blurred page's line (not enlarged) is the head of a
// comma whose tail the blur faded to a grey the threshold dropped: the head stands lower
// and taller than a period, hanging a pixel below the baseline and the letters around it
// (as hangsBelowItsNeighbours measures) and at least 0.35 x-heights tall (a period's is
// about 0.3; on the model suite's blurred pages 30 of the 38 commas read as periods hang
// so, and 8 of 478 periods, two of them monospaced and as tall).
bool blurredCommaHead(const std::vector<Box>& boxes, std::size_t dot, int baseline, int xHeight);

// Whether `grey` (paper 255) holds the dot of an i above the stem whose ink box is
// `stem`, on a line of `xHeight`: blur and noise leave a small i's dot a grey spot the
// threshold drops whole, and its stem alone reads as an r. Some 2 x 2 pixels within
// 0.7 x-heights above the stem (leaving out the row right above it, the stem's own grey
// edge), over its columns and one each side, are on average at least 0.3 as dark as the stem's
// darkest (a blurred dot is 0.35 to 0.8; paper with noise and an r under a T's bar mostly under
// 0.15).
bool fadedDotAbove(const GreyImage& grey, const Box& stem, int xHeight);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_FAINT_TAILS_H_
