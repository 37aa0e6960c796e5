// GreyImage: an 8-bit grey raster in memory, the reading path's picture of a page. No file
// access here: pages are loaded and prepared by the image layer's page functions.
//
// A plain value: it owns its pixels, copies and moves like a vector. Reads outside the image
// give `outside` (white unless asked); writes outside are ignored. Const access is
// thread-safe; nothing else is.
#ifndef QUILLMARK_IMAGE_GREY_IMAGE_H_
#define QUILLMARK_IMAGE_GREY_IMAGE_H_

#include <cstdint>
#include <vector>

namespace quillmark {

class GreyImage {
 public:
  GreyImage() = default;
  // Every pixel `fill`; a non-positive side gives an empty image.
  GreyImage(int width, int height, std::uint8_t fill = 255)
      : width_(width > 0 && height > 0 ? width : 0),
        height_(width > 0 && height > 0 ? height : 0),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  // 0 is black, 255 white.
  std::uint8_t at(int x, int y, std::uint8_t outside = 255) const {
    return inside(x, y) ? pixels_[index(x, y)] : outside;
  }
  void set(int x, int y, std::uint8_t value) {
    if (inside(x, y)) pixels_[index(x, y)] = value;
  }
  // Rows top-down, `width()` bytes each, no padding.
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_GREY_IMAGE_H_
