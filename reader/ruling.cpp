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
// A form's field ('Name: ______'): a thin bar alone, at most so many text heights long,
// beside text on its rows within so many text heights.
constexpr int kLongestField = 40;
constexpr int kFieldReach = 2;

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

// A thin bar standing alone on the rows of the text beside it, from the text's middle to a
// little below its foot: a form's field to fill in, read as underscores. A rule between paragraphs
// or under a heading has no text on its rows; one under a word touches it.
bool isField(const InkComponent& bar, const std::vector<InkComponent>& components, int textHeight) {
  if (bar.height > std::max(kLeastThickness + 1, textHeight / 4) ||
      bar.width < kLeastLineLength * textHeight || bar.width > kLongestField * textHeight ||
      100L * bar.pixels < 75L * bar.width * bar.height) {
    return false;
  }
  const int reach = kFieldReach * textHeight;
  for (const InkComponent& c : components) {
    if (&c == &bar || c.height * 2 < textHeight || c.height > 2 * textHeight) continue;
    const int bottom = c.top + c.height;
    const bool besideIt = c.left + c.width <= bar.left && bar.left - (c.left + c.width) <= reach;
    const bool afterIt = c.left >= bar.left + bar.width && c.left - (bar.left + bar.width) <= reach;
    const bool onItsRows =
        2 * bar.top >= 2 * c.top + c.height && bar.top <= bottom + textHeight / 2;
    if ((besideIt || afterIt) && onItsRows) return true;
  }
  return false;
}

// The field cut into pieces an underscore wide (about a text height), a column apart, so
// that each reads as one.
std::vector<InkComponent> underscores(const InkComponent& bar, int textHeight) {
  const int count = std::max(1, (bar.width + textHeight / 2) / std::max(1, textHeight));
  GreyImage ink(bar.width, bar.height);
  for (int y = 0; y < bar.height; ++y) {
    for (int x = 0; x < bar.width; ++x) {
      const bool cut = x > 0 && (x * count) / bar.width != ((x - 1) * count) / bar.width;
      if (!cut && bar.mask[static_cast<std::size_t>(y) * bar.width + x]) ink.set(x, y, 0);
    }
  }
  std::vector<InkComponent> pieces = findInkComponents(ink);
  for (InkComponent& piece : pieces) {
    piece.left += bar.left;
    piece.top += bar.top;
  }
  return pieces;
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
  std::vector<bool> fields(components.size(), false);
  for (std::size_t i = 0; i < components.size(); ++i) {
    fields[i] = isField(components[i], components, textHeight);
  }
  std::vector<InkComponent> kept;
  for (std::size_t i = 0; i < components.size(); ++i) {
    InkComponent& c = components[i];
    if (fields[i]) {
      for (InkComponent& piece : underscores(c, textHeight)) kept.push_back(std::move(piece));
      continue;
    }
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
