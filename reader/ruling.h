// Lines drawn on a page rather than typeset: underlines, a table's grid, frames round text,
// rules between columns. An underline touching the descenders it runs under (p, y, g)
// joins a whole phrase into one component, and a grid's box holds every cell's text, so
// both would be read as one glyph. Long thin runs of ink (three text heights long or more,
// a fifth of one thick or less: no letter's stroke is so, even a heading's) are erased
// from their components, which are then split into what is left; a grid or frame whose
// ink is a thin share of its box, a thin rule a few text heights tall and a solid block
// (a bar or panel with nothing on it), are dropped. A thin bar alone beside text on its
// rows (a form's field, 'Name: ______') is kept, cut into pieces a text height wide that
// read as underscores.
// The text height is the median height of the page's components.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_RULING_H_
#define QUILLMARK_READER_RULING_H_

#include <vector>

#include "image/ink_components.h"

namespace quillmark {
namespace reader {

// `components` without their ruling.
std::vector<InkComponent> withoutRuling(std::vector<InkComponent> components);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_RULING_H_
