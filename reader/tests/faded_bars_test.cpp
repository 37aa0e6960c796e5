#include "reader/faded_bars.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

constexpr int kE = 68;  // any two class indices
constexpr int kC = 66;
constexpr int kO = 78;

// Inputs of a glyph: an e's bar is the third value, the c's open side the fourth.
const std::vector<double> kLooksE{0.9, 0.8, 0.3, 0.1};
const std::vector<double> kLooksC{0.9, 0.8, 0.0, 0.0};
const std::vector<double> kFadedE{0.9, 0.8, 0.2, 0.1};

BarReading reading(int best, double bestValue, int second, double secondValue) {
  BarReading bar;
  bar.bestIndex = best;
  bar.best = bestValue;
  bar.secondIndex = second;
  bar.second = secondValue;
  return bar;
}

// The class `glyph` settles to, added first or last to a page of `sureE` e's and `sureC`
// c's read with confidence (which must keep their classes).
int settle(int e, int c, int sureE, int sureC, const BarReading& glyph,
           const std::vector<double>& inputs, bool first) {
  FadedBars bars(e, c);
  std::vector<int> expected;  // the sure glyphs' classes; -1 for `glyph`
  const auto addGlyph = [&] {
    bars.add(glyph, inputs);
    expected.push_back(-1);
  };
  if (first) addGlyph();
  for (int i = 0; i < sureE; ++i) {
    bars.add(reading(kE, 0.6, kC, 0.2), kLooksE);
    expected.push_back(kE);
  }
  for (int i = 0; i < sureC; ++i) {
    bars.add(reading(kC, 0.95, kO, 0.1), kLooksC);
    expected.push_back(kC);
  }
  if (!first) addGlyph();
  const std::vector<int> classes = bars.settled();
  EXPECT_EQ(classes.size(), expected.size());
  int settled = -2;
  for (std::size_t g = 0; g < classes.size() && g < expected.size(); ++g) {
    if (expected[g] < 0) {
      settled = classes[g];
    } else {
      EXPECT_EQ(classes[g], expected[g]);
    }
  }
  return settled;
}

TEST(FadedBars, ADoubtedGlyphTakesTheClassOfThePagesGlyphsItIsNearer) {
  const struct {
    const char* what;
    int sureE, sureC;
    BarReading glyph;
    std::vector<double> inputs;
    int settled;
  } cases[] = {
      {"c read 0.8, e next, looks like the page's e's", 4, 4, reading(kC, 0.8, kE, 0.15), kFadedE,
       kE},
      {"c read 0.8, e next, looks like the page's c's", 4, 4, reading(kC, 0.8, kE, 0.15), kLooksC,
       kC},
      {"e read 0.1 ahead of c, looks like the page's c's: an e stays", 4, 4,
       reading(kE, 0.5, kC, 0.4), kLooksC, kE},
      {"c read 0.9: sure, whatever it looks like", 4, 4, reading(kC, 0.9, kE, 0.05), kLooksE, kC},
      {"e read 0.3 ahead of c: sure", 4, 4, reading(kE, 0.5, kC, 0.2), kLooksC, kE},
      {"c with o next: not a faded e", 4, 4, reading(kC, 0.6, kO, 0.3), kLooksE, kC},
      {"two sure e's: no mean to trust", 2, 4, reading(kC, 0.8, kE, 0.15), kFadedE, kC},
      {"two sure c's: no mean to trust", 4, 2, reading(kC, 0.8, kE, 0.15), kFadedE, kC},
      {"inputs of another length", 4, 4, reading(kC, 0.8, kE, 0.15), {0.9, 0.8, 0.3}, kC},
  };
  for (const auto& c : cases) {
    for (bool first : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (first ? ", added first" : ", added last"));
      EXPECT_EQ(settle(kE, kC, c.sureE, c.sureC, c.glyph, c.inputs, first), c.settled);
    }
  }
}

TEST(FadedBars, InputsThatVaryLittleAmongThePagesGlyphsWeighMost) {
  // The first input varies among the sure glyphs (noise), the second does not (the bar):
  // the glyph is nearer the e's in both together, but its faint bar is far from theirs.
  FadedBars bars(kE, kC);
  for (double noise : {0.2, 0.8, 0.2, 0.8}) bars.add(reading(kE, 0.6, kO, 0.1), {noise, 0.3});
  for (double noise : {0.0, 0.4, 0.0, 0.4}) bars.add(reading(kC, 0.95, kO, 0.1), {noise, 0.0});
  const std::size_t glyph = bars.add(reading(kC, 0.8, kE, 0.15), {0.5, 0.1});
  EXPECT_EQ(bars.settled()[glyph], kC);
  const std::size_t barred = bars.add(reading(kC, 0.8, kE, 0.15), {0.1, 0.25});
  EXPECT_EQ(bars.settled()[barred], kE);
}

TEST(FadedBars, TheEsFoundJoinTheSureOnesForASecondLook) {
  // Sure e's at 1, sure c's at 0; a doubted glyph at 0.45 is nearer the c's, unless six
  // doubted glyphs at 0.6, found to be e's, draw the e's mean to 0.73.
  for (const bool faded : {false, true}) {
    SCOPED_TRACE(faded ? "with six faded e's" : "alone");
    FadedBars bars(kE, kC);
    for (int i = 0; i < 3; ++i) bars.add(reading(kE, 0.6, kO, 0.1), {1.0});
    for (int i = 0; i < 3; ++i) bars.add(reading(kC, 0.95, kO, 0.1), {0.0});
    for (int i = 0; faded && i < 6; ++i) bars.add(reading(kC, 0.8, kE, 0.15), {0.6});
    const std::size_t glyph = bars.add(reading(kC, 0.8, kE, 0.15), {0.45});
    const std::vector<int> classes = bars.settled();
    EXPECT_EQ(classes[glyph], faded ? kE : kC);
    for (std::size_t g = 6; g < glyph; ++g) EXPECT_EQ(classes[g], kE);
  }
}

TEST(FadedBars, WantsTheInputsOfSureAndDoubtedGlyphsOnly) {
  const FadedBars bars(kE, kC);
  EXPECT_TRUE(bars.wants(reading(kC, 0.95, kO, 0.1)));
  EXPECT_TRUE(bars.wants(reading(kE, 0.6, kO, 0.1)));
  EXPECT_TRUE(bars.wants(reading(kC, 0.8, kE, 0.15)));
  EXPECT_FALSE(bars.wants(reading(kC, 0.8, kO, 0.15)));  // neither sure nor doubted
  EXPECT_FALSE(bars.wants(reading(kE, 0.4, kO, 0.1)));
  EXPECT_FALSE(bars.wants(reading(kO, 0.9, kC, 0.1)));
}

TEST(FadedBars, NoClassesOrOneClassTwiceSettleNothing) {
  for (const auto& pair : {std::pair<int, int>{-1, kC}, {kE, -1}, {kE, kE}}) {
    FadedBars bars(pair.first, pair.second);
    EXPECT_FALSE(bars.wants(reading(kC, 0.8, kE, 0.15)));
    EXPECT_EQ(settle(pair.first, pair.second, 4, 4, reading(kC, 0.8, kE, 0.15), kFadedE, false),
              kC);
  }
  EXPECT_TRUE(FadedBars(kE, kC).settled().empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
