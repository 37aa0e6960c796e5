#include "reader/slanted_gaps.h"

#include <algorithm>
#include <cmath>

namespace quillmark {
namespace reader {

namespace {

// The least-squares lean of the cut's ink: columns right per row up.
double leanOf(const PageLayout& layout, const GlyphCut& cut) {
  double n = 0, sx = 0, sy = 0, sxy = 0, syy = 0;
  forEachCutInk(layout, cut, [&](int x, int y) {
    n += 1;
    sx += x;
    sy += y;
    sxy += static_cast<double>(x) * y;
    syy += static_cast<double>(y) * y;
  });
  const double variance = syy - sy * sy / n;
  if (n < 2 || variance <= 0) return 0.0;
  return -(sxy - sx * sy / n) / variance;
}

}  // namespace

double lineSlant(const PageLayout& layout, const LayoutLine& line,
                 const std::vector<GlyphCut>& cuts) {
  std::vector<double> leans;
  for (const GlyphCut& cut : cuts) {
    // Letters of an x-height or taller, not much wider than tall: marks, dashes and
    // bars across the line (a slash leans by its own design) say nothing of the face.
    const int height = cut.box.height(), width = cut.box.width();
    if (10 * height < 9 * line.xHeight || width > 2 * height) continue;
    leans.push_back(leanOf(layout, cut));
  }
  if (leans.size() < 3) return 0.0;
  const auto middle = leans.begin() + static_cast<std::ptrdiff_t>(leans.size() / 2);
  std::nth_element(leans.begin(), middle, leans.end());
  return *middle >= kLeastSlant ? *middle : 0.0;
}

std::vector<int> slantedGaps(const PageLayout& layout, const LayoutLine& line,
                             const std::vector<GlyphCut>& cuts, double slant) {
  std::vector<int> gaps;
  if (cuts.size() < 2) return gaps;
  if (slant == 0.0) {
    // Above the baseline: a descender's tail reaching back under the word before (the y
    // of 'for you', the j of 'Email: jane') narrows the boxes' gap but not the space.
    std::vector<int> left(cuts.size()), right(cuts.size());
    for (std::size_t g = 0; g < cuts.size(); ++g) {
      left[g] = cuts[g].box.left;
      right[g] = cuts[g].box.right;
      if (cuts[g].box.bottom <= line.baseline || cuts[g].box.top >= line.baseline) continue;
      int lo = cuts[g].box.right, hi = cuts[g].box.left;
      forEachCutInk(layout, cuts[g], [&](int x, int y) {
        if (y >= line.baseline) return;
        lo = std::min(lo, x);
        hi = std::max(hi, x + 1);
      });
      if (lo < hi) {
        left[g] = lo;
        right[g] = hi;
      }
    }
    for (std::size_t g = 1; g < cuts.size(); ++g) {
      const int boxGap = cuts[g].box.left - cuts[g - 1].box.right;
      gaps.push_back(std::max(boxGap, left[g] - right[g - 1]));
    }
    return gaps;
  }
  // Each cut's sheared extent: x moved left by the slant for each row above the baseline.
  std::vector<double> left(cuts.size(), 0.0), right(cuts.size(), 0.0);
  for (std::size_t g = 0; g < cuts.size(); ++g) {
    double lo = 1e300, hi = -1e300;
    forEachCutInk(layout, cuts[g], [&](int x, int y) {
      const double sheared = x + slant * (y - line.baseline);
      lo = std::min(lo, sheared);
      hi = std::max(hi, sheared + 1);
    });
    if (lo > hi) lo = hi = cuts[g].box.left;  // no ink in its columns
    left[g] = lo;
    right[g] = hi;
  }
  for (std::size_t g = 1; g < cuts.size(); ++g) {
    const int boxGap = cuts[g].box.left - cuts[g - 1].box.right;
    gaps.push_back(std::max(boxGap, static_cast<int>(std::lround(left[g] - right[g - 1]))));
  }
  return gaps;
}

}  // namespace reader
}  // namespace quillmark
