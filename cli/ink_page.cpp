/*
 * Turns grey and two-level pictures into 24-bit images pixel by pixel, returning false before any
 * pixel is set if the image cannot be created.
 */
#include "cli/ink_page.h"

#include "image/cimage.h"

namespace quillmark {
namespace cli {

bool greyToImage(const GreyImage& grey, CImage& image) {
  if (!image.Create(grey.width(), grey.height(), 24)) return false;
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) {
      const ColorRef v = grey.at(x, y);
      // The same value in all three colour bytes makes a neutral grey: 0x80 becomes 0x00808080.
      image.SetPixel(x, y, v | (v << 8) | (v << 16));
    }
  }
  return true;
}

bool inkPageToImage(const InkPage& page, CImage& image) {
  if (!image.Create(page.width, page.height, 24)) return false;
  const ColorRef white = 0x00FFFFFF;
  const ColorRef black = 0x00000000;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) image.SetPixel(x, y, page.at(x, y) ? black : white);
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
