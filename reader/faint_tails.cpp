#include "reader/faint_tails.h"

#include <algorithm>

namespace quillmark {
namespace reader {

namespace {

// How dark the tail's grey is at least, as a share of the dot's contrast with the paper
// (chosen on the reading benchmark's pages scaled to half size: a tail is 0.06 to 0.2 of
// it, the paper under a period none).
constexpr double kTailDarkness = 0.08;
// The neighbours a dot is measured against: so many each side, at least so many tenths
// of an x-height tall (letters and figures, not marks).
constexpr std::size_t kNeighbours = 3;
constexpr int kNeighbourHeight = 6;
// A blurred comma's head, in hundredths of an x-height tall at least.
constexpr int kCommaHeadHeight = 35;
// An i's faded dot: how dark its grey is at least, as a share of the stem's contrast with
// the paper, and how far above the stem it is looked for, in tenths of an x-height.
constexpr double kDotDarkness = 0.3;
constexpr int kDotReach = 7;

// The contrast with the paper of the darkest pixel of `box` in `grey`.
int contrastIn(const GreyImage& grey, const Box& box) {
  int darkest = 255;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) darkest = std::min<int>(darkest, grey.at(x, y));
  }
  return 255 - darkest;
}

}  // namespace

bool faintTailBelow(const GreyImage& grey, const Box& dot, int enlargement) {
  if (dot.empty() || enlargement < 1) return false;
  const int contrast = contrastIn(grey, dot);
  if (contrast <= 0) return false;
  const int from = dot.bottom + enlargement;
  const int left = dot.left + dot.width() / 4;
  const int right = dot.right - dot.width() / 4;
  for (int y = from; y < from + enlargement; ++y) {
    for (int x = left; x < right; ++x) {
      if (255 - grey.at(x, y) >= kTailDarkness * contrast) return true;
    }
  }
  return false;
}

bool hangsBelowItsNeighbours(const std::vector<Box>& boxes, std::size_t dot, int baseline,
                             int xHeight, int enlargement) {
  if (dot >= boxes.size() || enlargement < 1) return false;
  const auto hangsBelow = [&](int bottom) {
    return 2 * (boxes[dot].bottom - bottom) > enlargement;
  };
  if (!hangsBelow(baseline)) return false;
  std::vector<int> bottoms;
  const auto add = [&](std::size_t i) {
    if (10 * boxes[i].height() >= kNeighbourHeight * xHeight) bottoms.push_back(boxes[i].bottom);
  };
  for (std::size_t i = dot; i > 0 && bottoms.size() < kNeighbours; --i) add(i - 1);
  const std::size_t before = bottoms.size();
  for (std::size_t i = dot + 1; i < boxes.size() && bottoms.size() - before < kNeighbours; ++i) {
    add(i);
  }
  if (bottoms.empty()) return false;
  std::sort(bottoms.begin(), bottoms.end());
  return hangsBelow(bottoms[bottoms.size() / 2]);
}

bool blurredCommaHead(const std::vector<Box>& boxes, std::size_t dot, int baseline, int xHeight) {
  return dot < boxes.size() && 100 * boxes[dot].height() >= kCommaHeadHeight * xHeight &&
         hangsBelowItsNeighbours(boxes, dot, baseline, xHeight, 1);
}

bool fadedDotAbove(const GreyImage& grey, const Box& stem, int xHeight) {
  if (stem.empty() || xHeight < 1) return false;
  const int contrast = contrastIn(grey, stem);
  if (contrast <= 0) return false;
  // 2 x 2 windows from kDotReach tenths of an x-height above the stem down to the second
  // row above it (the first is the stem's own grey edge).
  const int from = stem.top - (kDotReach * xHeight) / 10;
  for (int y = from; y + 1 <= stem.top - 2; ++y) {
    for (int x = stem.left - 1; x + 1 <= stem.right; ++x) {
      const int sum = grey.at(x, y) + grey.at(x + 1, y) + grey.at(x, y + 1) + grey.at(x + 1, y + 1);
      if (4 * 255 - sum >= 4 * kDotDarkness * contrast) return true;
    }
  }
  return false;
}

}  // namespace reader
}  // namespace quillmark
