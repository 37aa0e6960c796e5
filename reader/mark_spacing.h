// Stops and colons keep to the word before them. A period, comma, colon or semicolon in
// a wide cell of its own (a monospaced face, or after a closing quote or bracket) can
// leave a gap as wide as a space before it ('usual) .', 'simple :'); prose sets no space
// there, so a word that is only such marks joins the word before it when the gap is no
// wider than an x-height. So does a word of quotes alone nearer the word before it than
// the word after it (a closing quote after a one's wide cell: '5'11 "').
//
// Pure: changes only which words glyphs belong to; thread-safe; throws only
// std::bad_alloc.
#ifndef QUILLMARK_READER_MARK_SPACING_H_
#define QUILLMARK_READER_MARK_SPACING_H_

#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// Joins the words of `page` that are only stops to the words before them (glyph boxes in
// page pixels; word boxes are left for settleBoxes).
void joinStops(PageResult& page);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_MARK_SPACING_H_
