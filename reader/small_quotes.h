// Small type's apostrophe. At 10 to 12 pixels per em an apostrophe is a pixel or two of
// grey; read enlarged, it binarises as a round dot that the network, seeing a blob as wide
// as it is tall, reads as a double quote. A double quote's two ticks stand apart by a
// pixel or more, so on the page they span three pixels or more.
//
// Pure: reads only its arguments; thread-safe; throws nothing.
#ifndef QUILLMARK_READER_SMALL_QUOTES_H_
#define QUILLMARK_READER_SMALL_QUOTES_H_

#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// Whether a glyph read as a double quote, of `components` connected components with ink
// box `box`, on a page read `enlargement` times enlarged, is a single tick: one component
// no wider than two page pixels. False on a page read at its own size.
bool isSingleTick(const Box& box, int components, int enlargement);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_SMALL_QUOTES_H_
