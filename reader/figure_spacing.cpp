#include "reader/figure_spacing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillmark {
namespace reader {

namespace {

// Neighbouring figures of a number lie at most this many pitches apart, centre to
// centre; a word space adds about half a pitch.
constexpr double kMostPitches = 1.25;
// Figure pairs inside words a page needs before its pitch is trusted.
constexpr std::size_t kLeastPairs = 2;

char single(const Glyph& glyph) {
  return glyph.text.size() == 1 ? glyph.text[0] : '\0';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isFigureLike(char c) {
  return isDigit(c) || c == 'l' || c == 'I' || c == '|';
}
bool isInsideMark(char c) {
  return c != '\0' && std::strchr(":.,", c) != nullptr;
}

// Twice the centre of a box, in x.
int centre2(const Box& box) {
  return box.left + box.right;
}

// The distance between two glyphs' centres, in x-heights of their line.
double pitchBetween(const Glyph& a, const Glyph& b, int xHeight) {
  return (centre2(b.box) - centre2(a.box)) / (2.0 * std::max(1, xHeight));
}

// Whether the end of `left` and the start of `right` belong to one number: figures (at
// least one a digit) facing each other, or a figure before the colon or point of a
// number ('11 :05', '18 .40'). A mark that ends a word ends it ('9:50, 10:20').
bool splitsANumber(const Word& left, const Word& right) {
  const char a = single(left.glyphs.back()), b = single(right.glyphs.front());
  if (isFigureLike(a) && isFigureLike(b)) return isDigit(a) || isDigit(b);
  const char beyondB = right.glyphs.size() > 1 ? single(right.glyphs[1]) : '\0';
  return isFigureLike(a) && isInsideMark(b) && isDigit(beyondB);
}

}  // namespace

void joinFigures(PageResult& page) {
  std::vector<double> pitches;
  for (const Line& line : page.lines) {
    for (const Word& word : line.words) {
      for (std::size_t g = 1; g < word.glyphs.size(); ++g) {
        if (isDigit(single(word.glyphs[g - 1])) && isDigit(single(word.glyphs[g]))) {
          pitches.push_back(pitchBetween(word.glyphs[g - 1], word.glyphs[g], line.xHeight));
        }
      }
    }
  }
  if (pitches.size() < kLeastPairs) return;
  const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2);
  std::nth_element(pitches.begin(), middle, pitches.end());
  const double pitch = *middle;
  for (Line& line : page.lines) {
    std::vector<Word> words;
    for (Word& word : line.words) {
      if (word.glyphs.empty()) continue;
      if (!words.empty() && splitsANumber(words.back(), word) &&
          pitchBetween(words.back().glyphs.back(), word.glyphs.front(), line.xHeight) <=
              kMostPitches * pitch) {
        Word& joined = words.back();
        joined.glyphs.insert(joined.glyphs.end(), word.glyphs.begin(), word.glyphs.end());
        continue;
      }
      words.push_back(std::move(word));
    }
    line.words = std::move(words);
  }
}

}  // namespace reader
}  // namespace quillmark
