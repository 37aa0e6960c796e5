#include "reader/reversed_text.h"

#include <algorithm>
#include <cstdint>

namespace quillmark {
namespace reader {

namespace {

// A block is at least this many times as wide as tall and as tall as the page's typical
// glyph; its ink fills this share of its box at least and at most (a few white words
// on a long bar leave it 96 % ink).
constexpr int kLeastAspect = 2;
constexpr double kLeastHeight = 1.2;
constexpr double kLeastFill = 0.6;
constexpr double kMostFill = 0.99;
// No block is smaller than this on its short side, in pixels.
constexpr int kLeastSide = 10;

// Letters on a block are holes in its ink; the blank in a word's box (between its
// ascenders, under its arms) opens onto the box's edge. At least this share of the
// blank in a block's box is enclosed.
constexpr double kLeastEnclosed = 0.8;

// The share of the blank pixels of `c`'s box that no path of blank pixels joins to the
// box's edge; 0 for a box without blank.
double enclosedShare(const InkComponent& c) {
  const int w = c.width, h = c.height;
  std::vector<std::uint8_t> reached(static_cast<std::size_t>(w) * h, 0);
  std::vector<int> stack;
  const auto visit = [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * w + x;
    if (c.mask[i] || reached[i]) return;
    reached[i] = 1;
    stack.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  std::size_t open = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    ++open;
    const int x = i % w, y = i / w;
    if (x > 0) visit(x - 1, y);
    if (x + 1 < w) visit(x + 1, y);
    if (y > 0) visit(x, y - 1);
    if (y + 1 < h) visit(x, y + 1);
  }
  const std::size_t blank = static_cast<std::size_t>(w) * h - static_cast<std::size_t>(c.pixels);
  return blank == 0 ? 0.0 : 1.0 - static_cast<double>(open) / static_cast<double>(blank);
}

}  // namespace

std::vector<BlockBounds> reversedBlocks(const PageLayout& layout) {
  std::vector<int> heights;
  for (const InkComponent& c : layout.components) {
    if (std::max(c.width, c.height) >= 3) heights.push_back(c.height);
  }
  std::vector<BlockBounds> blocks;
  if (heights.empty()) return blocks;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  const double typical = *middle;
  for (const InkComponent& c : layout.components) {
    if (c.height < kLeastSide || c.width < kLeastAspect * c.height) continue;
    if (c.height < kLeastHeight * typical) continue;
    const double fill = static_cast<double>(c.pixels) / (static_cast<double>(c.width) * c.height);
    if (fill < kLeastFill || fill > kMostFill || enclosedShare(c) < kLeastEnclosed) continue;
    blocks.push_back({c.left, c.top, c.left + c.width, c.top + c.height});
  }
  return blocks;
}

}  // namespace reader
}  // namespace quillmark
