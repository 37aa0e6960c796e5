#include "reader/ruling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/grey_image.h"

namespace quillmark {
namespace reader {

namespace {

// Components at least this big on a side count towards the text height.
constexpr int kTinySide = 4;
// A drawn line: at least so many text heights long, at most a fifth of one thick (and at
// least two pixels), on most of its length.
constexpr int kLeastLineLength = 3;
constexpr int kThicknessPerText = 5;
constexpr int kLeastThickness = 2;
constexpr int kThinShare = 70;  // per cent of the run's length

int medianOf(std::vector<int> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A grid or frame: far wider and taller than the text, its ink a thin share of its box;
// a rule a few lines of text tall and thin; a solid block.
bool isRuling(const InkComponent& c, int textHeight) {
  const long area = static_cast<long>(c.width) * c.height;
  const bool grid =
      c.width >= 3 * textHeight && c.height >= 2 * textHeight && 100L * c.pixels < 8 * area;
  const bool rule = c.height >= 3 * textHeight && 3 * c.width <= textHeight;
  // A bar or panel with nothing on it (one with light text on it is a reversed block,
  // whose letters leave more than a hundredth of it blank).
  const bool solid =
      c.width >= 3 * textHeight && c.height >= 3 * textHeight && 100L * c.pixels > 99 * area;
  return grid || rule || solid;
}

// The component's mask as seen along rows (`across` false) or columns (true).
struct MaskView {
  std::vector<std::uint8_t>& mask;
  int width, height;
  bool across;
  int length() const { return across ? height : width; }  // along a line
  int lines() const { return across ? width : height; }
  std::uint8_t& at(int line, int i) const {
    return across ? mask[static_cast<std::size_t>(i) * width + line]
                  : mask[static_cast<std::size_t>(line) * width + i];
  }
};

// Erases the thin long runs of `view`'s lines; whether it erased any.
bool eraseThinRuns(const MaskView& view, int least, int thickest) {
  std::vector<std::pair<int, int>> erase;  // (line, position)
  for (int line = 0; line < view.lines(); ++line) {
    for (int i = 0; i < view.length();) {
      if (!view.at(line, i)) {
        ++i;
        continue;
      }
      int end = i;
      while (end < view.length() && view.at(line, end)) ++end;
      if (end - i >= least) {
        std::vector<int> thin;
        for (int p = i; p < end; ++p) {
          int extent = 1;  // ink across the run at p
          for (int l = line - 1; l >= 0 && view.at(l, p) && extent <= thickest; --l) ++extent;
          for (int l = line + 1; l < view.lines() && view.at(l, p) && extent <= thickest; ++l) {
            ++extent;
          }
          if (extent <= thickest) thin.push_back(p);
        }
        if (100 * static_cast<long>(thin.size()) >= kThinShare * static_cast<long>(end - i)) {
          for (int p : thin) erase.emplace_back(line, p);
        }
      }
      i = end;
    }
  }
  for (const auto& [line, p] : erase) view.at(line, p) = 0;
  return !erase.empty();
}

}  // namespace

std::vector<InkComponent> withoutRuling(std::vector<InkComponent> components) {
  std::vector<int> heights;
  for (const InkComponent& c : components) {
    if (std::max(c.width, c.height) >= kTinySide) heights.push_back(c.height);
  }
  if (heights.empty()) return components;
  const int textHeight = medianOf(heights);
  const int least = kLeastLineLength * textHeight;
  const int thickest = std::max(kLeastThickness, textHeight / kThicknessPerText);
  std::vector<InkComponent> kept;
  for (InkComponent& c : components) {
    if (c.pixels == 0 || isRuling(c, textHeight)) continue;
    bool erased = false;
    if (c.width >= least)
      erased |= eraseThinRuns({c.mask, c.width, c.height, false}, least, thickest);
    if (c.height >= least)
      erased |= eraseThinRuns({c.mask, c.width, c.height, true}, least, thickest);
    if (!erased) {
      kept.push_back(std::move(c));
      continue;
    }
    GreyImage rest(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (c.mask[static_cast<std::size_t>(y) * c.width + x]) rest.set(x, y, 0);
      }
    }
    for (InkComponent& piece : findInkComponents(rest)) {
      piece.left += c.left;
      piece.top += c.top;
      kept.push_back(std::move(piece));
    }
  }
  return kept;
}

}  // namespace reader
}  // namespace quillmark
