#include "engine/page_segmenter.h"

#include <algorithm>

#include "engine/pixel_tests.h"

namespace quillmark {

namespace {

// Pixels are read straight from the rows: a page has a million of them.
bool rowHasInk(const CImage& image, int y, int left, int right) {
  const std::uint8_t* row = image.GetRow(y);
  if (row == nullptr) return false;  // outside the image nothing is ink
  left = std::max(left, 0);
  right = std::min(right, image.GetWidth());
  for (int x = left; x < right; ++x) {
    if (isInkSum(channelSum(row + 3 * x))) return true;
  }
  return false;
}

// Positions start..end-1 of a profile.
struct Run {
  int start;
  int end;
};

// The runs of a brightness profile darker than its blankest position. A run ends at the
// next position as blank as the blankest; one still open at the end of the profile has no
// such position and is dropped.
std::vector<Run> darkRuns(const std::vector<int>& profile) {
  const int blankest = profile.empty() ? 0 : *std::max_element(profile.begin(), profile.end());
  std::vector<Run> runs;
  int start = -1;
  for (int i = 0; i < static_cast<int>(profile.size()); ++i) {
    if (start < 0 && profile[i] < blankest) {
      start = i;
    } else if (start >= 0 && profile[i] == blankest) {
      runs.push_back({start, i});
      start = -1;
    }
  }
  return runs;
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
  std::vector<int> rowSums(static_cast<std::size_t>(image->GetHeight()), 0);
  for (int y = 0; y < image->GetHeight(); ++y) {
    const std::uint8_t* row = image->GetRow(y);
    int sum = 0;
    for (int x = 0; x < width; ++x) sum += brightnessOfSum(channelSum(row + 3 * x));
    rowSums[y] = sum;
  }
  for (const Run& run : darkRuns(rowSums)) {
    TextLine line;
    line.top = run.start;
    line.bottom = run.end;
    lines.push_back(line);
  }
}

void PageSegmenter::findGlyphs() {
  if (image == nullptr) return;
  for (TextLine& line : lines) findGlyphsOfLine(line);
}

void PageSegmenter::findGlyphsOfLine(TextLine& line) {
  const int width = image->GetWidth();
  std::vector<int> columnSums(static_cast<std::size_t>(width), 0);
  for (int y = line.top; y < line.bottom; ++y) {
    const std::uint8_t* row = image->GetRow(y);
    if (row == nullptr) {
      for (int& sum : columnSums) sum += brightness(kInvalidColor);  // as GetPixel reads it
      continue;
    }
    for (int x = 0; x < width; ++x) columnSums[x] += brightnessOfSum(channelSum(row + 3 * x));
  }
  for (const Run& run : darkRuns(columnSums)) {
    GlyphBox box;
    box.left = run.start;
    box.right = run.end;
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
  }
}

std::vector<TextLine> PageSegmenter::getLines() const {
  return lines;
}

}  // namespace quillmark
