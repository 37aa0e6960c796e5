#include "reader/word_gaps.h"

#include <algorithm>
#include <cmath>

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
// A fixed pitch: glyphs enough (a short proportional word may fall on one by chance), and
// most steps between their centres within a fraction of a whole number of cells (ink
// stands a little off its cell's centre).
constexpr std::size_t kLeastPitchGlyphs = 10;
constexpr double kPitchTolerance = 0.15;
constexpr double kLeastOnPitch = 0.85;
// A line of fewer gaps than this splits by its own spacing only where its classes stand
// clearly apart (or on a page of no other spacing).
constexpr std::size_t kFewGaps = 10;
constexpr double kClearlyApart = 2.5;
// A page's own word spacing, taken from lines that split by themselves, needs this many.
constexpr std::size_t kLeastSettledLines = 2;

double counted(int gap, double xHeight) {
  return std::min(kWidestCountedGap, std::max(kLeastCountedGap, gap / xHeight));
}

}  // namespace

namespace {

// Two classes of sorted gap values: the split with the largest between-class variance.
struct Split {
  bool twoClasses = false;
  bool narrowWords = false;  // told apart by an empty band rather than the word gaps' size
  double threshold = 0;
  double lowMean = 0, highMean = 0;
  double widestLow = -1e300, narrowestHigh = 1e300;
};

Split splitGaps(const std::vector<double>& sorted) {
  Split split;
  const std::size_t n = sorted.size();
  double total = 0;
  for (double v : sorted) total += v;
  double lowSum = 0, bestScore = -1;
  for (std::size_t k = 1; k < n; ++k) {
    lowSum += sorted[k - 1];
    const double m0 = lowSum / k, m1 = (total - lowSum) / (n - k);
    const double score = static_cast<double>(k) * (n - k) * (m1 - m0) * (m1 - m0);
    if (score > bestScore) {
      bestScore = score;
      split.threshold = (sorted[k - 1] + sorted[k]) / 2;
      split.lowMean = m0;
      split.highMean = m1;
    }
  }
  // Small type spaces its words by a pixel or two more than its letters: a wide empty band
  // between the classes tells them apart even when the word gaps are narrow.
  for (double v : sorted) {
    if (v <= split.threshold) split.widestLow = std::max(split.widestLow, v);
    if (v > split.threshold) split.narrowestHigh = std::min(split.narrowestHigh, v);
  }
  split.narrowWords = split.highMean >= kNarrowestClearWordGap &&
                      split.narrowestHigh - split.widestLow >= kLeastEmptyBand;
  split.twoClasses = bestScore >= 0 && split.lowMean < kWidestLetterGap &&
                     (split.highMean >= kNarrowestWordGap || split.narrowWords) &&
                     split.highMean - split.lowMean >= kLeastSeparation;
  return split;
}

}  // namespace

LineGaps lineWordGaps(const std::vector<int>& gaps, int xHeight, const std::vector<int>& centres2) {
  const double x = std::max(1, xHeight);
  const std::size_t n = gaps.size();
  LineGaps line;
  std::vector<bool>& words = line.words;
  words.assign(n, false);
  if (n == 0) return line;
  const int pitch2 = centres2.size() == n + 1 ? fixedPitch2(centres2) : 0;
  if (pitch2 > 0) {
    line.fixedPitch = true;
    for (std::size_t i = 0; i < n; ++i) {
      words[i] = 2 * (centres2[i + 1] - centres2[i]) >= 3 * pitch2;  // an empty cell between
    }
    return line;
  }
  std::vector<double> sorted;
  double total = 0;
  for (int gap : gaps) {
    sorted.push_back(counted(gap, x));
    total += sorted.back();
  }
  std::sort(sorted.begin(), sorted.end());
  Split split = splitGaps(sorted);
  // A table's row: its columns, two spaces and more, make the wide class alone, and the
  // single spaces inside its cells fall among the letter gaps ('Unit price      Amount').
  // Where the narrower class splits again into letter gaps and spaces at least twice as
  // wide as the widest letter gap, the spaces are word gaps too.
  if (split.twoClasses && split.narrowestHigh >= 2 * kNarrowestWordGap) {
    const std::vector<double> narrower(
        sorted.begin(), std::upper_bound(sorted.begin(), sorted.end(), split.threshold));
    const Split inner = splitGaps(narrower);
    if (inner.twoClasses && inner.highMean >= kNarrowestWordGap &&
        inner.narrowestHigh - inner.widestLow >= kLeastEmptyBand &&
        inner.narrowestHigh >= 2 * inner.widestLow) {
      split = inner;
    }
  }
  const bool twoClasses = split.twoClasses;
  line.settled = twoClasses;
  line.clearlyApart =
      twoClasses && split.narrowestHigh >= kClearlyApart * std::max(0.05, split.widestLow);
  line.narrow = twoClasses && split.highMean < kNarrowestWordGap;
  line.threshold = split.threshold;
  line.wide = !twoClasses && total / n > kWideSpacing;
  for (std::size_t i = 0; i < n; ++i) {
    const double gap = counted(gaps[i], x);
    if (twoClasses) {
      words[i] = gap > split.threshold;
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

namespace {

int middleOf(std::vector<int> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

bool onPitch(const std::vector<int>& steps, int pitch) {
  if (pitch <= 0) return false;
  std::size_t on = 0;
  for (int step : steps) {
    // A proportional face's capitals stand nearly a pitch apart too, but its space is
    // less than a cell: a step of one and a half cells is no monospaced face's.
    if (10 * step > 13 * pitch && 10 * step < 17 * pitch) return false;
    const double cells = std::max(1.0, std::round(static_cast<double>(step) / pitch));
    on += std::abs(step - cells * pitch) <= kPitchTolerance * pitch;
  }
  return on >= kLeastOnPitch * steps.size();
}

}  // namespace

int fixedPitch2(const std::vector<int>& centres2) {
  if (centres2.size() < kLeastPitchGlyphs) return 0;
  std::vector<int> steps;
  for (std::size_t i = 1; i < centres2.size(); ++i) steps.push_back(centres2[i] - centres2[i - 1]);
  const int pitch = middleOf(steps);
  if (onPitch(steps, pitch)) return pitch;
  // Code of one-character tokens between spaces ('x = 3 + 4 * (2 - 1)') steps two cells
  // more often than one: the cell is then the middle of the shorter steps.
  std::vector<int> shorter;
  for (int step : steps) {
    if (4 * step <= 3 * pitch) shorter.push_back(step);
  }
  if (shorter.size() < 2) return 0;
  const int cell = middleOf(shorter);
  return onPitch(steps, cell) ? cell : 0;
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
                                            const std::vector<int>& xHeights,
                                            const std::vector<std::vector<int>>& centres2) {
  std::vector<LineGaps> lines;
  std::vector<double> thresholds;
  for (std::size_t l = 0; l < gaps.size(); ++l) {
    lines.push_back(lineWordGaps(gaps[l], l < xHeights.size() ? xHeights[l] : 1,
                                 l < centres2.size() ? centres2[l] : std::vector<int>()));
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
    // A line settled by a band alone at under half the page's threshold ('Yours sincerely,'
    // read 'Yo u rs s i n c e re I y,') takes the page's spacing, and so does a short one
    // whose classes stand close: its few gaps make two by chance (a bold heading's 'Key
    // points' read 'Key p oints' and 'Key poi nts').
    const bool doubtful = line.settled && ((line.narrow && 2 * line.threshold < threshold) ||
                                           (gaps[l].size() < kFewGaps && !line.clearlyApart));
    if (pageSpacing && (!line.settled || doubtful) && !line.wide && !line.fixedPitch) {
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
