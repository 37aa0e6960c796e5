// Figures stand on one pitch: most faces give every digit the same advance, so a narrow
// 1 sits in a wide cell whose blank sides are as wide as a word gap ('1 0:20', '$1 8.40').
// Two neighbouring words whose facing glyphs are figures (or a bar read for a one, or the
// colon or point inside a number) are one word when their centres lie no farther apart
// than the figure pitch allows and the blank between them is narrower than the line's
// ordinary word gaps. The pitch is the line's own, measured between the figures inside
// its words, or where it has too few the page's, scaled by the line's x-height; a page
// of too few the usual pitch of figures.
//
// Pure: changes only which words glyphs belong to; thread-safe; throws only
// std::bad_alloc.
#ifndef QUILLMARK_READER_FIGURE_SPACING_H_
#define QUILLMARK_READER_FIGURE_SPACING_H_

#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// Joins the words of `page` that split a number (glyph boxes in page pixels; word boxes
// are left for settleBoxes).
void joinFigures(PageResult& page);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_FIGURE_SPACING_H_
