// Blocks of light text on a dark ground (a table's header row, a button, a banner) found
// among a page's ink: a component far wider than tall, taller than the page's glyphs,
// mostly ink but not solid, its blank enclosed (the letters are holes in it). A solid
// box, a rule, a frame, a large letter or a word of touching bold letters is none.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_REVERSED_TEXT_H_
#define QUILLMARK_READER_REVERSED_TEXT_H_

#include <vector>

#include "image/reversed_blocks.h"
#include "reader/page_layout.h"

namespace quillmark {
namespace reader {

// The boxes of the layout's components that are blocks of reversed text.
std::vector<BlockBounds> reversedBlocks(const PageLayout& layout);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_REVERSED_TEXT_H_
