#include "engine/page_segmenter.h"

#include <algorithm>

#include "engine/pixel_tests.h"

namespace quillmark {

namespace {

bool rowHasInk(const CImage& image, int y, int left, int right) {
  for (int x = left; x < right; ++x) {
    if (isInk(image.GetPixel(x, y))) return true;
  }
  return false;
}

}  // namespace

void PageSegmenter::segment() {
  findLines();
  findGlyphs();
  std::sort(widths.begin(), widths.end());
  medianWidth = widths.empty() ? 0 : widths[widths.size() / 2];
}

void PageSegmenter::findLines() {
  if (image == nullptr) return;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  std::vector<int> rowSum(static_cast<std::size_t>(height), 0);
  int maxRow = 0;
  for (int y = 0; y < height; ++y) {
    int sum = 0;
    for (int x = 0; x < width; ++x) sum += brightness(image->GetPixel(x, y));
    rowSum[y] = sum;
    maxRow = std::max(maxRow, sum);
  }
  bool inside = false;
  TextLine line;
  for (int y = 0; y < height; ++y) {
    if (!inside && rowSum[y] < maxRow) {
      line = TextLine();
      line.top = y;
      inside = true;
    } else if (inside && rowSum[y] == maxRow) {
      line.bottom = y;
      lines.push_back(line);
      inside = false;
    }
  }
}

void PageSegmenter::findGlyphs() {
  if (image == nullptr) return;
  for (TextLine& line : lines) findGlyphsOfLine(line);
}

void PageSegmenter::findGlyphsOfLine(TextLine& line) {
  const int width = image->GetWidth();
  std::vector<int> colSum(static_cast<std::size_t>(width), 0);
  int maxCol = 0;
  for (int x = 0; x < width; ++x) {
    int sum = 0;
    for (int y = line.top; y < line.bottom; ++y) sum += brightness(image->GetPixel(x, y));
    colSum[x] = sum;
    maxCol = std::max(maxCol, sum);
  }
  bool inside = false;
  GlyphBox box;
  for (int x = 0; x < width; ++x) {
    if (!inside && colSum[x] < maxCol) {
      box = GlyphBox();
      box.left = x;
      inside = true;
    } else if (inside && colSum[x] == maxCol) {
      box.right = x;
      // Each box gets the rows of its own ink. A box darker than the blank column only
      // through light pixels has no ink: it keeps the whole line band.
      box.top = line.top;
      box.bottom = line.bottom - 1;
      for (int y = line.top; y < line.bottom; ++y) {
        if (rowHasInk(*image, y, box.left, box.right)) {
          box.top = y;
          for (int b = line.bottom; b >= line.top; --b) {
            if (rowHasInk(*image, b, box.left, box.right)) {
              box.bottom = b;
              break;
            }
          }
          break;
        }
      }
      widths.push_back(box.right - box.left);
      line.boxes.push_back(box);
      inside = false;
    }
  }
}

std::vector<TextLine> PageSegmenter::getLines() const {
  return lines;
}

}  // namespace quillmark
