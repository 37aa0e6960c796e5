#include "reader/word_gaps.h"

#include <algorithm>

namespace quillmark {
namespace reader {

namespace {

// In x-heights: letter gaps stay below the first, word gaps above the second, and the two
// classes' means differ by at least the third.
constexpr double kWidestLetterGap = 0.4;
constexpr double kNarrowestWordGap = 0.45;
constexpr double kLeastSeparation = 0.25;
// Word gaps may average less than kNarrowestWordGap, down to the first, when the narrowest
// of them is wider than the widest letter gap by the second.
constexpr double kNarrowestClearWordGap = 0.25;
constexpr double kLeastEmptyBand = 0.12;
// A line of alike gaps is widely spaced when they average more than this.
constexpr double kWideSpacing = 0.6;
// The statistics count gaps within these bounds: boxes overlapping by more (a mark's
// piece over its neighbour) are letter gaps all the same, and a gap wider than a wide
// space is a word gap however wide, so neither may drag a class's mean away.
constexpr double kLeastCountedGap = -0.2;
constexpr double kWidestCountedGap = 1.2;
// A table's columns stand at least this far apart (a monospaced face's word gap, a whole
// cell, is about 1.3).
constexpr double kNarrowestColumnGap = 3.0;
// A line of capitals alone: at least so many, over so many tenths of their height.
constexpr std::size_t kLeastCapitals = 3;
constexpr int kCapitalsToXHeight = 7;
// A page's own word spacing, taken from lines that split by themselves, needs this many.
constexpr std::size_t kLeastSettledLines = 2;

double counted(int gap, double xHeight) {
  return std::min(kWidestCountedGap, std::max(kLeastCountedGap, gap / xHeight));
}

}  // namespace

LineGaps lineWordGaps(const std::vector<int>& gaps, int xHeight) {
  const double x = std::max(1, xHeight);
  const std::size_t n = gaps.size();
  LineGaps line;
  std::vector<bool>& words = line.words;
  words.assign(n, false);
  if (n == 0) return line;
  std::vector<double> sorted;
  for (int gap : gaps) sorted.push_back(counted(gap, x));
  std::sort(sorted.begin(), sorted.end());

  // Otsu over the sorted values: the split with the largest between-class variance.
  double total = 0;
  for (double v : sorted) total += v;
  double lowSum = 0, bestScore = -1, threshold = 0, lowMean = 0, highMean = 0;
  for (std::size_t k = 1; k < n; ++k) {
    lowSum += sorted[k - 1];
    const double m0 = lowSum / k, m1 = (total - lowSum) / (n - k);
    const double score = static_cast<double>(k) * (n - k) * (m1 - m0) * (m1 - m0);
    if (score > bestScore) {
      bestScore = score;
      threshold = (sorted[k - 1] + sorted[k]) / 2;
      lowMean = m0;
      highMean = m1;
    }
  }
  // Small type spaces its words by a pixel or two more than its letters: a wide empty band
  // between the classes tells them apart even when the word gaps are narrow.
  double widestLow = -1e300, narrowestHigh = 1e300;
  for (double v : sorted) {
    if (v <= threshold) widestLow = std::max(widestLow, v);
    if (v > threshold) narrowestHigh = std::min(narrowestHigh, v);
  }
  const bool narrowWords =
      highMean >= kNarrowestClearWordGap && narrowestHigh - widestLow >= kLeastEmptyBand;
  const bool twoClasses = bestScore >= 0 && lowMean < kWidestLetterGap &&
                          (highMean >= kNarrowestWordGap || narrowWords) &&
                          highMean - lowMean >= kLeastSeparation;
  line.settled = twoClasses;
  line.threshold = threshold;
  line.wide = !twoClasses && total / n > kWideSpacing;
  for (std::size_t i = 0; i < n; ++i) {
    const double gap = counted(gaps[i], x);
    if (twoClasses) {
      words[i] = gap > threshold;
    } else {
      words[i] = line.wide || (n == 1 && gap > kNarrowestWordGap);
    }
  }
  // A table's row: its columns' gaps, far wider than any space, make the wide class alone,
  // and the word gaps inside its cells hide among the letter gaps ('Paper A4   12'); a
  // cell's few gaps are too few to split by themselves, so the row takes the page's
  // spacing like a line that does not split.
  if (twoClasses) {
    double narrowestWord = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
      if (words[i]) narrowestWord = std::min(narrowestWord, gaps[i] / x);
    }
    if (narrowestWord >= kNarrowestColumnGap) line.settled = false;
  }
  return line;
}

int wordGapXHeight(int xHeight, const std::vector<ReadGlyph>& glyphs) {
  std::vector<int> heights;
  std::size_t lower = 0;
  for (const ReadGlyph& glyph : glyphs) {
    if (glyph.text.size() != 1) continue;
    const char c = glyph.text[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      heights.push_back(glyph.height);
    } else if (c >= 'a' && c <= 'z' && std::string("cosuvwxzl").find(c) == std::string::npos) {
      ++lower;  // no capital looks like it
    }
  }
  const std::size_t tall = heights.size();
  if (tall < kLeastCapitals || 10 * lower > tall + lower) return xHeight;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(tall / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  if (10 * xHeight < 9 * *middle) return xHeight;  // the lower case's own, measured
  return std::max(1, (xHeight * kCapitalsToXHeight + 5) / 10);
}

std::vector<bool> wordGaps(const std::vector<int>& gaps, int xHeight) {
  return lineWordGaps(gaps, xHeight).words;
}

std::vector<std::vector<bool>> pageWordGaps(const std::vector<std::vector<int>>& gaps,
                                            const std::vector<int>& xHeights) {
  std::vector<LineGaps> lines;
  std::vector<double> thresholds;
  for (std::size_t l = 0; l < gaps.size(); ++l) {
    lines.push_back(lineWordGaps(gaps[l], l < xHeights.size() ? xHeights[l] : 1));
    if (lines.back().settled) thresholds.push_back(lines.back().threshold);
  }
  std::vector<std::vector<bool>> words;
  const bool pageSpacing = thresholds.size() >= kLeastSettledLines;
  double threshold = 0;
  if (pageSpacing) {
    std::sort(thresholds.begin(), thresholds.end());
    const std::size_t middle = thresholds.size() / 2;
    threshold = thresholds.size() % 2 != 0 ? thresholds[middle]
                                           : (thresholds[middle - 1] + thresholds[middle]) / 2;
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    LineGaps& line = lines[l];
    if (pageSpacing && !line.settled && !line.wide) {
      const double x = std::max(1, l < xHeights.size() ? xHeights[l] : 1);
      for (std::size_t i = 0; i < gaps[l].size(); ++i) {
        line.words[i] = counted(gaps[l][i], x) > threshold;
      }
    }
    words.push_back(std::move(line.words));
  }
  return words;
}

}  // namespace reader
}  // namespace quillmark
