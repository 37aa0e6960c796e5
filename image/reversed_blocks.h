// Light text on a dark block (a table's header row, a button, a banner) turned dark on
// light in a prepared page, so that it reads as the rest of the page does. Within each
// block the ink is inverted (the block's ground becomes paper, its letters ink) and the
// grey inverted and stretched so that the block's ground is paper-white and its letters
// as dark as they were light.
//
// invertBlocks is a pure function of its arguments apart from the page it changes:
// thread-safe for distinct pages, throws only std::bad_alloc. Linux builds only.
#ifndef QUILLMARK_IMAGE_REVERSED_BLOCKS_H_
#define QUILLMARK_IMAGE_REVERSED_BLOCKS_H_

#include <vector>

#include "image/page_preparation.h"

namespace quillmark {

// A block's columns [left, right) and rows [top, bottom) in the page's pixels.
struct BlockBounds {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Inverts the blocks of `page` (its ink and its grey), each clipped to the page; blocks
// that overlap are each inverted once.
void invertBlocks(PreparedPage& page, const std::vector<BlockBounds>& blocks);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_REVERSED_BLOCKS_H_
