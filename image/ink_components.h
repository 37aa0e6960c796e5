// The connected components of a binarised page: every 8-connected group of ink pixels
// with its bounding box and its own pixels (so a neighbour reaching into the box is not
// part of it).
//
// findInkComponents is a pure function: thread-safe, throws only std::bad_alloc. The
// components are values. Linux builds only.
#ifndef QUILLMARK_IMAGE_INK_COMPONENTS_H_
#define QUILLMARK_IMAGE_INK_COMPONENTS_H_

#include <cstdint>
#include <vector>

#include "image/grey_image.h"

namespace quillmark {

struct InkComponent {
  int left = 0;  // box in page pixels: left/top inclusive, width x height
  int top = 0;
  int width = 0;
  int height = 0;
  int pixels = 0;                  // ink pixels in it
  std::vector<std::uint8_t> mask;  // width x height, rows top-down; 1 = this component's ink

  bool inkAt(int x, int y) const {  // page coordinates; false outside the box
    const int cx = x - left, cy = y - top;
    return cx >= 0 && cy >= 0 && cx < width && cy < height &&
           mask[static_cast<std::size_t>(cy) * width + cx] != 0;
  }
};

// The components of `ink` (pixels below 128 are ink), in no particular order.
std::vector<InkComponent> findInkComponents(const GreyImage& ink);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_INK_COMPONENTS_H_
