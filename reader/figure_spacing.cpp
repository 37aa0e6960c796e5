#include "reader/figure_spacing.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "reader/look_alikes.h"

namespace quillmark {
namespace reader {

namespace {

// Neighbouring figures of a number lie at most this many pitches apart, centre to
// centre; a word space adds about half a pitch.
constexpr double kMostPitches = 1.25;
// Figure pairs inside words a page needs before its pitch is trusted; below that, the
// pitch in x-heights of most faces' figures (0.9 in condensed faces to 1.16 in DejaVu
// Sans; a word space adds half a pitch or more).
constexpr std::size_t kLeastPairs = 2;
constexpr double kUsualPitch = 1.05;
// Gaps between words of letters a line needs before its word gap is trusted.
constexpr std::size_t kLeastGaps = 2;
// Of an ordinary word gap, the most blank that neighbouring figures of a number leave.
constexpr double kMostGap = 1.0;
// Beside a slash or hyphen, which may also stand between words ('5 -3', 'and /or'), the
// most blank once a one's cell is counted: a side bearing, not a space.
constexpr double kMostGapBesideAMark = 0.5;
// A face's usual word space, in x-heights, for a line with too few gaps to measure its own:
// a word before a number opening with a one ('Weight 12 lbs') is told from an identifier
// ('GB 123456789') by it.
constexpr double kUsualWordGap = 0.5;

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
  return c != '\0' && std::strchr(":.,/-", c) != nullptr;
}
// Marks that join figures on both sides: a date's slash, a range's or a number's hyphen.
bool isJoiningMark(char c) {
  return c == '/' || c == '-';
}

// Twice the centre of a box, in x.
int centre2(const Box& box) {
  return box.left + box.right;
}

// A glyph that may be a one: a digit, or a bar the network doubted (a confident I or l
// beside a number is a word of its own: '$18.40 I said').
bool mayBeFigure(const Glyph& glyph) {
  const char c = single(glyph);
  return isDigit(c) || (isFigureLike(c) && glyph.margin < kDoubtedMargin);
}

// Whether `word` holds a letter no figure looks like: a bar at its end is then an l or an
// I of that word ('Call 555', '12 lbs'), not a one.
bool hasPlainLetter(const Word& word) {
  for (const Glyph& glyph : word.glyphs) {
    const char c = single(glyph);
    if (std::isalpha(static_cast<unsigned char>(c)) && !isFigureLike(c)) return true;
  }
  return false;
}

bool holdsADigit(const Word& word) {
  return std::any_of(word.glyphs.begin(), word.glyphs.end(),
                     [](const Glyph& glyph) { return isDigit(single(glyph)); });
}

// Whether `right` is a number opening with a one in its wide cell right after `left`'s
// last glyph, a letter or a sign that may open a number ('GB 123456789', '$ 1,250',
// 'A- 113', '# 12'), but no mark that ends a word.
bool opensAfterAnOpener(const Word& left, const Word& right) {
  const char a = single(left.glyphs.back()), b = single(right.glyphs.front());
  const char beyondB = right.glyphs.size() > 1 ? single(right.glyphs[1]) : '\0';
  const char third = right.glyphs.size() > 2 ? single(right.glyphs[2]) : '\0';
  const bool opener = std::isalpha(static_cast<unsigned char>(a)) ||
                      (a != '\0' && std::strchr("$#+-(", a) != nullptr);
  const bool figures = isDigit(beyondB) || (isInsideMark(beyondB) && isDigit(third));  // '1,250'
  return opener && b == '1' && figures;
}

// Whether the end of `left` and the start of `right` belong to one number: figures (at
// least one a digit) facing each other, a figure before the colon, point, slash or
// hyphen of a number ('11 :05', '18 .40', '31 /12'), or a slash or hyphen after
// figures before one ('31/ 12'). A colon, point or comma that ends a word ends it
// ('9:50, 10:20').
bool splitsANumber(const Word& left, const Word& right) {
  const char a = single(left.glyphs.back()), b = single(right.glyphs.front());
  if (isFigureLike(a) && isFigureLike(b)) {
    if ((!isDigit(a) && hasPlainLetter(left)) || (!isDigit(b) && hasPlainLetter(right))) {
      return false;
    }
    // A bar alone before a number is a one however sure the network was: a Times 1 in
    // its wide cell, read I ('I 1:05' for 11:05); a real I keeps a whole space before it.
    if (left.glyphs.size() == 1 && holdsADigit(right)) return true;
    return (isDigit(a) || isDigit(b)) && mayBeFigure(left.glyphs.back()) &&
           mayBeFigure(right.glyphs.front());
  }
  const char beyondB = right.glyphs.size() > 1 ? single(right.glyphs[1]) : '\0';
  const std::size_t size = left.glyphs.size();
  const char beforeA = size > 1 ? single(left.glyphs[size - 2]) : '\0';
  return (isFigureLike(a) && isInsideMark(b) && isDigit(beyondB)) ||
         (isJoiningMark(a) && isDigit(beforeA) && isDigit(b)) || opensAfterAnOpener(left, right);
}

// The median of `values` (not empty); reorders them.
double median(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The centre distances of neighbouring digits inside the words of `line`, in pixels.
std::vector<double> digitPitches(const Line& line) {
  std::vector<double> pitches;
  for (const Word& word : line.words) {
    for (std::size_t g = 1; g < word.glyphs.size(); ++g) {
      if (isDigit(single(word.glyphs[g - 1])) && isDigit(single(word.glyphs[g]))) {
        pitches.push_back((centre2(word.glyphs[g].box) - centre2(word.glyphs[g - 1].box)) / 2.0);
      }
    }
  }
  return pitches;
}

// The median ink width of the line's digits other than 1 (which stands narrow in its
// cell), in pixels; 0 when it has none.
double figureWidth(const Line& line) {
  std::vector<double> widths;
  for (const Word& word : line.words) {
    for (const Glyph& glyph : word.glyphs) {
      const char c = single(glyph);
      if (isDigit(c) && c != '1') widths.push_back(glyph.box.width());
    }
  }
  return widths.empty() ? 0.0 : median(widths);
}

// The blank a figure narrower than `width` leaves on one side of its cell.
double cellSide(const Glyph& glyph, double width) {
  return isFigureLike(single(glyph)) ? std::max(0.0, (width - glyph.box.width()) / 2.0) : 0.0;
}

// The median blank between the line's words that do not face with figures, in pixels;
// 0 when the line has too few such gaps to say.
double ordinaryWordGap(const Line& line) {
  std::vector<double> gaps;
  const Word* previous = nullptr;
  for (const Word& word : line.words) {
    if (word.glyphs.empty()) continue;
    if (previous != nullptr && !splitsANumber(*previous, word)) {
      gaps.push_back(word.glyphs.front().box.left - previous->glyphs.back().box.right);
    }
    previous = &word;
  }
  return gaps.size() < kLeastGaps ? 0.0 : median(gaps);
}

}  // namespace

void joinFigures(PageResult& page) {
  // Each line's pitch is its own where it has figure pairs enough: lines of one page can
  // differ in size, and a line of figures alone has no x-height to scale by.
  std::vector<double> pagePitches;
  for (const Line& line : page.lines) {
    for (double pitch : digitPitches(line)) {
      pagePitches.push_back(pitch / std::max(1, line.xHeight));
    }
  }
  // A page of few numbers ('(12.4 MB)' in a screenshot) takes a face's usual pitch.
  const double pagePitch = pagePitches.size() < kLeastPairs ? kUsualPitch : median(pagePitches);
  for (Line& line : page.lines) {
    std::vector<double> own = digitPitches(line);
    const double pitch =
        own.size() >= kLeastPairs ? median(own) : pagePitch * std::max(1, line.xHeight);
    const double wordGap = ordinaryWordGap(line);
    const double width = figureWidth(line);
    const auto splitNumber = [&](const Word& before, const Word& word) {
      if (!splitsANumber(before, word)) return false;
      const Glyph& a = before.glyphs.back();
      const Glyph& b = word.glyphs.front();
      const double distance = (centre2(b.box) - centre2(a.box)) / 2.0;
      // The blank left once narrow figures' cells are counted: a real space keeps
      // about an ordinary word gap of it, a split number only side bearings.
      const double blank = b.box.left - a.box.right - cellSide(a, width) - cellSide(b, width);
      // A one's cell is often as wide as a space on each side ('5 12' and '1 2' leave
      // about the same blank): beside a one only a side bearing may be left.
      const bool opener = opensAfterAnOpener(before, word);
      const bool mark =
          isJoiningMark(single(a)) || isJoiningMark(single(b)) || opener || single(b) == '1';
      const double gap =
          wordGap > 0.0 || !opener ? wordGap : kUsualWordGap * std::max(1, line.xHeight);
      const bool gapless =
          gap <= 0.0 || width <= 0.0 || blank < (mark ? kMostGapBesideAMark : kMostGap) * gap;
      return distance <= kMostPitches * pitch && gapless;
    };
    // Twice: a one read as a bar joins the number after it only once that number is whole
    // ('I l :05' for 11:05).
    joinWords(line, splitNumber);
    joinWords(line, splitNumber);
  }
}

}  // namespace reader
}  // namespace quillmark
