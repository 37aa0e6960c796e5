/*
 * Draws what the reader found on a page over a copy of that page. The grey overload turns its page
 * into a 24-bit image and hands it to the CImage overload, which copies the pixels and then draws
 * band rows, gap bars and glyph frames from the boxes in the result. Marks drawn later cover
 * earlier ones, so a red frame wins where it meets a blue band row.
 */
#include "cli/box_overlay.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quillmark {
namespace cli {

namespace {

// Colours are laid out as 0x00BBGGRR: red is the low byte, blue the high one.
const ColorRef kBandColor = 0x00FF0000;  // blue
const ColorRef kBoxColor = 0x000000FF;   // red
const ColorRef kGapColor = 0x0000C000;   // green

// Both ends are included; when left is greater than right nothing is drawn.
void drawRow(CImage& image, int y, int left, int right, ColorRef color) {
  for (int x = left; x <= right; ++x) image.SetPixel(x, y, color);
}

void drawColumn(CImage& image, int x, int top, int bottom, ColorRef color) {
  for (int y = top; y <= bottom; ++y) image.SetPixel(x, y, color);
}

}  // namespace

// Only the last extension counts: "scan.old.TIFF" passes as ".tiff", while "page" and a bare
// ".png" have no extension and fail.
bool savableImageName(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : {".bmp", ".png", ".tif", ".tiff", ".pnm", ".ppm"}) {
    if (ext == known) return true;
  }
  return false;
}

bool drawBoxOverlay(const CImage& page, const reader::PageResult& result, CImage& picture) {
  const int width = page.GetWidth(), height = page.GetHeight();
  if (!picture.Create(width, height, 24)) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, page.GetPixel(x, y));
  }
  // Frames go on the blank pixels around the ink (SetPixel ignores what falls outside).
  for (const reader::Line& line : result.lines) {
    drawRow(picture, line.box.top - 1, 0, width - 1, kBandColor);
    // A box's right and bottom lie one past its ink, so they are used as they stand, while left
    // and top need the - 1.
    drawRow(picture, line.box.bottom, 0, width - 1, kBandColor);
    for (std::size_t w = 0; w < line.words.size(); ++w) {
      const reader::Word& word = line.words[w];
      if (w > 0) {
        // A word gap: a bar down its middle, the line's height.
        const int middle = (line.words[w - 1].box.right + word.box.left) / 2;
        drawColumn(picture, middle, line.box.top, line.box.bottom - 1, kGapColor);
      }
      for (const reader::Glyph& glyph : word.glyphs) {
        const reader::Box& box = glyph.box;
        drawRow(picture, box.top - 1, box.left - 1, box.right, kBoxColor);
        drawRow(picture, box.bottom, box.left - 1, box.right, kBoxColor);
        drawColumn(picture, box.left - 1, box.top - 1, box.bottom, kBoxColor);
        drawColumn(picture, box.right, box.top - 1, box.bottom, kBoxColor);
      }
    }
  }
  return true;
}

bool drawBoxOverlay(const GreyImage& page, const reader::PageResult& result, CImage& picture) {
  CImage copy;
  if (!copy.Create(page.width(), page.height(), 24)) return false;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const ColorRef level = page.at(x, y);
      // The level is repeated in the three colour bytes: 0x80 becomes 0x808080.
      copy.SetPixel(x, y, level | (level << 8) | (level << 16));
    }
  }
  return drawBoxOverlay(copy, result, picture);
}

}  // namespace cli
}  // namespace quillmark
