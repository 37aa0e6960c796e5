// A two-level picture: what the text renderer draws and what becomes a page image.
#ifndef QUILLMARK_CLI_INK_PAGE_H_
#define QUILLMARK_CLI_INK_PAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "image/grey_image.h"

namespace quillmark {

class CImage;

namespace cli {

struct InkPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // row by row from the top; 1 = ink, 0 = paper

  void resize(int w, int h) {
    width = w;
    height = h;
    ink.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  }
  bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
  void set(int x, int y) { ink[static_cast<std::size_t>(y) * width + x] = 1; }
};

// Makes `image` a 24-bit grey copy of `grey`.
bool greyToImage(const GreyImage& grey, CImage& image);

// Makes `image` a 24-bit copy of the page, black on white.
bool inkPageToImage(const InkPage& page, CImage& image);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_INK_PAGE_H_
