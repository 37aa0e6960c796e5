/*
 * Turns light-on-dark rectangles of a prepared page dark on light, in place. For each block it
 * first measures the ground's grey from the pixels marked as ink, then rewrites ink and grey
 * together. The blocks share one map of finished pixels, so an overlap is not flipped back.
 */
#include "image/reversed_blocks.h"

#include <algorithm>
#include <cstdint>

namespace quillmark {

void invertBlocks(PreparedPage& page, const std::vector<BlockBounds>& blocks) {
  const int width = page.ink.width(), height = page.ink.height();
  // Where the grey's size differs from the ink's, only the ink is inverted.
  const bool withGrey = page.grey.width() == width && page.grey.height() == height;
  // Pixels inverted already, over the blocks' union only.
  BlockBounds all{width, height, 0, 0};
  for (const BlockBounds& block : blocks) {
    all = {std::min(all.left, std::max(0, block.left)), std::min(all.top, std::max(0, block.top)),
           std::max(all.right, std::min(width, block.right)),
           std::max(all.bottom, std::min(height, block.bottom))};
  }
  // With no blocks, left is still the page width and right 0, so it ends here.
  if (all.left >= all.right || all.top >= all.bottom) return;
  const int across = all.right - all.left;
  std::vector<std::uint8_t> done(static_cast<std::size_t>(across) * (all.bottom - all.top), 0);
  for (const BlockBounds& block : blocks) {
    const int x0 = std::max(0, block.left), x1 = std::min(width, block.right);
    const int y0 = std::max(0, block.top), y1 = std::min(height, block.bottom);
    if (x0 >= x1 || y0 >= y1) continue;
    // The ground's grey: the median level of the block's ink.
    std::vector<int> levels(256, 0);
    int inked = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (page.ink.at(x, y) == 0) {
          ++levels[withGrey ? page.grey.at(x, y) : 0];
          ++inked;
        }
      }
    }
    int ground = 0;
    // Stops at the first level by which half the inked pixels are counted; 0 without ink.
    for (int seen = levels[0]; ground < 255 && 2 * seen < inked; seen += levels[++ground]) {
    }
    const int span = std::max(1, 255 - ground);  // ground -> 255, white -> 0
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        std::uint8_t& mark = done[static_cast<std::size_t>(y - all.top) * across + (x - all.left)];
        if (mark) continue;
        mark = 1;
        page.ink.set(x, y, page.ink.at(x, y) == 0 ? 255 : 0);
        if (!withGrey) continue;
        // With ground 55 the span is 200: level 155 gives 127 and is stored as 128; 55 or darker
        // becomes 255.
        const int lighter = std::min(255, std::max(0, (page.grey.at(x, y) - ground) * 255 / span));
        page.grey.set(x, y, static_cast<std::uint8_t>(255 - lighter));
      }
    }
  }
}

}  // namespace quillmark
