#include "reader/faint_tails.h"

#include <algorithm>

namespace quillmark {
namespace reader {

namespace {

// How dark the tail's grey is at least, as a share of the dot's contrast with the paper
// (chosen on the reading benchmark's pages scaled to half size: a tail is 0.06 to 0.2 of
// it, the paper under a period none).
constexpr double kTailDarkness = 0.08;

}  // namespace

bool faintTailBelow(const GreyImage& grey, const Box& dot, int enlargement) {
  if (dot.empty() || enlargement < 1) return false;
  int darkest = 255;
  for (int y = dot.top; y < dot.bottom; ++y) {
    for (int x = dot.left; x < dot.right; ++x) darkest = std::min<int>(darkest, grey.at(x, y));
  }
  const int contrast = 255 - darkest;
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

}  // namespace reader
}  // namespace quillmark
