#include "cli/box_overlay.h"

#include "engine/page_segmenter.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

namespace {

const ColorRef kBandColor = 0x00FF0000;  // blue
const ColorRef kBoxColor = 0x000000FF;   // red

void drawRow(CImage& image, int y, int left, int right, ColorRef color) {
  for (int x = left; x <= right; ++x) image.SetPixel(x, y, color);
}

void drawColumn(CImage& image, int x, int top, int bottom, ColorRef color) {
  for (int y = top; y <= bottom; ++y) image.SetPixel(x, y, color);
}

}  // namespace

bool drawBoxOverlay(const std::string& pagePath, CImage& picture, std::string& error) {
  CImage page;
  if (!page.Load(pagePath.c_str())) {
    error = "cannot load page image '" + pagePath + "'";
    return false;
  }
  // Segment a page of its own: drawing changes pixels.
  if (!picture.Load(pagePath.c_str())) {
    error = "cannot load page image '" + pagePath + "'";
    return false;
  }
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  const int width = page.GetWidth();
  // Frames go on the blank pixels around the ink (SetPixel ignores what falls outside).
  for (const TextLine& line : segmenter.getLines()) {
    drawRow(picture, line.top - 1, 0, width - 1, kBandColor);
    drawRow(picture, line.bottom, 0, width - 1, kBandColor);
    for (const GlyphBox& box : line.boxes) {
      drawRow(picture, box.top - 1, box.left - 1, box.right, kBoxColor);
      drawRow(picture, box.bottom + 1, box.left - 1, box.right, kBoxColor);
      drawColumn(picture, box.left - 1, box.top - 1, box.bottom + 1, kBoxColor);
      drawColumn(picture, box.right, box.top - 1, box.bottom + 1, kBoxColor);
    }
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
