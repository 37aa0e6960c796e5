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
    for (int x = 0; x < width; ++x) rowSums[y] += brightness(image->GetPixel(x, y));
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
  std::vector<int> columnSums(static_cast<std::size_t>(image->GetWidth()), 0);
  for (int x = 0; x < image->GetWidth(); ++x) {
    for (int y = line.top; y < line.bottom; ++y) columnSums[x] += brightness(image->GetPixel(x, y));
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
