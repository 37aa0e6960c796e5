#include "reader/faded_bars.h"

#include <algorithm>

namespace quillmark {
namespace reader {

namespace {

// Measured on the reading benchmark's blurred and half-sized pages: an e whose bar faded
// reads c at 0.5 to 0.85, a real c at 0.95 or more; an e read 0.3 ahead of the c is one
// whatever the page.
constexpr double kSureC = 0.9;
constexpr double kSureE = 0.5;
constexpr double kSureLead = 0.3;
// Fewer sure glyphs than this make a mean of one odd glyph.
constexpr std::size_t kLeastSure = 3;
// The least variance an input is weighed by: a tenth of full contrast squared, about what
// noise leaves in a cell of paper (so that a cell the few sure glyphs happen to agree on
// does not decide alone). A URW Bookman c read under 0.9 on a blurred page was nearer the
// e's mean unweighed.
constexpr double kLeastVariance = 0.01;

}  // namespace

FadedBars::FadedBars(int e, int c) : e_(e), c_(c) {
  if (e_ < 0 || c_ < 0 || e_ == c_) e_ = c_ = -1;
}

bool FadedBars::sureC(const BarReading& g) const {
  return g.bestIndex == c_ && g.best >= kSureC;
}

bool FadedBars::sureE(const BarReading& g) const {
  return g.bestIndex == e_ && g.best >= kSureE &&
         (g.secondIndex != c_ || g.best - g.second >= kSureLead);
}

bool FadedBars::doubted(const BarReading& g) const {
  return g.bestIndex == c_ && g.best < kSureC && g.secondIndex == e_;
}

bool FadedBars::wants(const BarReading& reading) const {
  return e_ >= 0 && (sureC(reading) || sureE(reading) || doubted(reading));
}

void FadedBars::addTo(Mean& mean, const std::vector<double>& inputs) {
  if (width_ == 0) width_ = inputs.size();
  if (inputs.size() != width_ || width_ == 0) return;
  if (mean.count == 0) {
    mean.sum.assign(width_, 0.0);
    mean.squares.assign(width_, 0.0);
  }
  for (std::size_t i = 0; i < width_; ++i) {
    mean.sum[i] += inputs[i];
    mean.squares[i] += inputs[i] * inputs[i];
  }
  ++mean.count;
}

double FadedBars::distance(const Mean& mean, const std::vector<double>& inputs,
                           const std::vector<double>& variance) const {
  const double n = static_cast<double>(mean.count);
  double total = 0.0;
  for (std::size_t i = 0; i < width_; ++i) {
    const double d = inputs[i] - mean.sum[i] / n;
    total += d * d / variance[i];
  }
  return total;
}

std::size_t FadedBars::add(const BarReading& reading, const std::vector<double>& inputs) {
  const std::size_t number = classes_.size();
  classes_.push_back(reading.bestIndex);
  if (e_ < 0) return number;
  if (sureC(reading)) {
    addTo(meanC_, inputs);
  } else if (sureE(reading)) {
    addTo(meanE_, inputs);
  } else if (doubted(reading)) {
    doubted_.push_back({number, inputs});
  }
  return number;
}

std::vector<int> FadedBars::settled() const {
  std::vector<int> classes = classes_;
  if (meanC_.count < kLeastSure || meanE_.count < kLeastSure) return classes;
  const auto settle = [&](const Mean& meanE, const Mean& meanC) {
    std::vector<double> variance(width_, 0.0);
    const double pooled = static_cast<double>(meanE.count + meanC.count - 2);
    for (std::size_t i = 0; i < width_; ++i) {
      double spread = 0.0;
      for (const Mean* mean : {&meanE, &meanC}) {
        spread += mean->squares[i] - mean->sum[i] * mean->sum[i] / static_cast<double>(mean->count);
      }
      variance[i] = std::max(spread / pooled, 0.0) + kLeastVariance;
    }
    for (const Doubted& glyph : doubted_) {
      if (glyph.inputs.size() != width_) continue;
      classes[glyph.number] =
          distance(meanE, glyph.inputs, variance) < distance(meanC, glyph.inputs, variance) ? e_
                                                                                            : c_;
    }
  };
  settle(meanE_, meanC_);
  // Once more with the e's found added to the sure ones: on a page whose e's mostly read c
  // the sure e's are the few whose bar is clearest.
  {
    Mean meanE = meanE_;
    for (const Doubted& glyph : doubted_) {
      if (classes[glyph.number] != e_) continue;
      for (std::size_t i = 0; i < width_; ++i) {
        meanE.sum[i] += glyph.inputs[i];
        meanE.squares[i] += glyph.inputs[i] * glyph.inputs[i];
      }
      ++meanE.count;
    }
    settle(meanE, meanC_);
  }
  return classes;
}

}  // namespace reader
}  // namespace quillmark
