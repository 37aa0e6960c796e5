#include "reader/page_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "reader/ruling.h"

namespace quillmark {
namespace reader {

namespace {

// A component smaller than this on both sides is never the body of a glyph.
constexpr int kTinySide = 4;

Box boxOf(const InkComponent& c) {
  return Box{c.left, c.top, c.left + c.width, c.top + c.height};
}

int overlap(int a0, int a1, int b0, int b1) {
  return std::min(a1, b1) - std::max(a0, b0);
}
int horizontalOverlap(const Box& a, const Box& b) {
  return overlap(a.left, a.right, b.left, b.right);
}
int verticalOverlap(const Box& a, const Box& b) {
  return overlap(a.top, a.bottom, b.top, b.bottom);
}

int medianOf(std::vector<int> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

class UnionFind {
 public:
  explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  int find(int i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void unite(int a, int b) { parent_[find(a)] = find(b); }

 private:
  std::vector<int> parent_;
};

struct LineBuild {
  Box box;
  std::vector<int> bodies;  // component indexes
  std::vector<int> marks;   // smaller components that belong to the line
  int baseline = 0;
  int xHeight = 1;
  int stroke = 1;
  int enlargement = 1;  // how many times the page was enlarged before it was binarised
};

// The least side a mark may have: about a stroke, but on a page read enlarged a page pixel
// (small type's period or colon dot is one pixel: enlarged, its grey spreads less far than
// that of a stem drawn as dark, and the line's strokes measure wider than the dot).
int leastMark(const LineBuild& line) {
  const int least = std::max(1, (8 * line.stroke + 5) / 10);
  return line.enlargement > 1 ? std::min(least, line.enlargement) : least;
}

// A footnote's figures above a line: at most so many.
constexpr std::size_t kMostRaisedGlyphs = 3;

// Bodies join the line whose band holds their middle and covers most of their height.
std::vector<LineBuild> buildLines(const std::vector<InkComponent>& components,
                                  std::vector<int> bodies) {
  std::sort(bodies.begin(), bodies.end(), [&](int a, int b) {
    const InkComponent &ca = components[a], &cb = components[b];
    return 2 * ca.top + ca.height < 2 * cb.top + cb.height;
  });
  std::vector<LineBuild> lines;
  for (int index : bodies) {
    const Box box = boxOf(components[index]);
    const int middle = box.top + box.height() / 2;
    int best = -1;
    double bestShare = 0.5;
    for (int l = static_cast<int>(lines.size()) - 1; l >= 0; --l) {
      const Box& band = lines[l].box;
      if (middle < band.top || middle >= band.bottom) continue;
      const double share =
          static_cast<double>(verticalOverlap(box, band)) / std::min(box.height(), band.height());
      if (share >= bestShare) {
        best = l;
        bestShare = share;
      }
    }
    if (best < 0) {
      lines.push_back(LineBuild{});
      best = static_cast<int>(lines.size()) - 1;
    }
    lines[best].box = unite(lines[best].box, box);
    lines[best].bodies.push_back(index);
  }
  return lines;
}

// A line lying mostly within another's rows is part of it (the hook of a ? started a line
// of its own before the taller glyphs beside it came).
void mergeLines(std::vector<LineBuild>& lines) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < lines.size() && !merged; ++i) {
      for (std::size_t j = 0; j < lines.size() && !merged; ++j) {
        const Box &a = lines[i].box, &b = lines[j].box;
        if (i == j || b.height() > a.height()) continue;
        if (2 * verticalOverlap(a, b) < b.height()) continue;
        lines[i].box = unite(a, b);
        lines[i].bodies.insert(lines[i].bodies.end(), lines[j].bodies.begin(),
                               lines[j].bodies.end());
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
}

// The x-line of a line whose first dense row from the top is its tallest glyphs' (flat
// tops of figures outnumbering the lower case: 'call 555 1234'): the top of the run of
// rows above the baseline that all hold ink near the line's typical row, when it starts
// in the upper half of the body and the rows above it are clearly sparser (the body of
// x below the stems of the tall glyphs); otherwise -1. A line of capitals has no such
// step.
int lowerXLine(const std::vector<int>& profile, int bodyRows) {
  if (bodyRows < 8) return -1;
  const std::vector<int> body(profile.begin(), profile.begin() + bodyRows);
  const int typical = medianOf(body);
  int r = bodyRows;
  while (r > 0 && 4 * profile[r - 1] >= 3 * typical) --r;
  if (5 * r < bodyRows || 2 * r > bodyRows) return -1;
  const int above = medianOf(std::vector<int>(body.begin(), body.begin() + r));
  const int below = medianOf(std::vector<int>(body.begin() + r, body.end()));
  return 10 * above < 7 * below ? r : -1;
}

// Baseline: where most glyphs end. x-height: from the baseline up to the first row, from
// the top, holding half the line's densest row of ink (the tops of the lower-case letters).
// The height of a line's lower case from its glyphs, where its rows do not show it
// (figures and capitals outnumbering it: 'Total 1,250.00 paid'): the median height of
// the glyphs standing on the baseline at half to 0.85 of the body's height, when there
// are at least two; otherwise 0. With `lowest`, the median of the lowest heights within
// a tenth of each other that are two or more and a quarter of them instead (figures
// and capitals of 0.85 of the body outnumbering the lower case, when brackets or a dollar
// sign raise the body's top; a plus or a dash near the baseline is no lower case).
int lowerCaseHeight(const std::vector<InkComponent>& components, const LineBuild& line,
                    int bodyHeight, bool lowest = false) {
  std::vector<int> heights;
  for (int index : line.bodies) {
    const InkComponent& c = components[index];
    const int bottom = c.top + c.height;
    if (std::abs(bottom - line.baseline) > line.stroke) continue;
    if (2 * c.height >= bodyHeight && 100 * c.height <= 85 * bodyHeight) {
      heights.push_back(c.height);
    }
  }
  if (!lowest) return heights.size() >= 2 ? medianOf(heights) : 0;
  std::sort(heights.begin(), heights.end());
  const std::size_t least = std::max<std::size_t>(2, (heights.size() + 3) / 4);
  for (std::size_t i = 0; i + least <= heights.size(); ++i) {
    const int reach = heights[i] + std::max(1, heights[i] / 10);
    if (heights[i + least - 1] > reach) continue;
    std::vector<int> cluster;
    for (std::size_t j = i; j < heights.size() && heights[j] <= reach; ++j) {
      cluster.push_back(heights[j]);
    }
    return medianOf(cluster);
  }
  return 0;
}

// A mark hung from the line's top that ends above two thirds of its height: an asterisk,
// a degree sign, a footnote's figure.
bool isRaisedMark(const InkComponent& c, const LineBuild& line) {
  const int height = line.box.height();
  return c.top <= line.box.top + std::max(1, height / 10) &&
         100 * (c.top + c.height - line.box.top) <= 66 * height;
}

// The bottoms that witness the baseline: glyphs that span the line's whole height
// (brackets, parentheses, a slash) end at the descenders, and short marks (dashes,
// quotes, an equals sign) and marks hung from the line's top (the asterisks of a card
// number, '************4821') float above the baseline, so none votes when a third of the
// glyphs or more are others; a short line of code such as 'f(x) = [x] + (y)' has more of
// them than letters. Where too few are left, glyphs spanning the line vote again before
// the floating marks do: on a line without descenders its capitals and figures span it.
std::vector<int> baselineWitnesses(const std::vector<InkComponent>& components,
                                   const LineBuild& line) {
  const int height = line.box.height();
  const int slack = std::max(1, height / 10);
  std::vector<int> all, grounded, witnesses;
  for (int index : line.bodies) {
    const InkComponent& c = components[index];
    const int bottom = c.top + c.height;
    all.push_back(bottom);
    const bool spans = c.top <= line.box.top + slack && bottom >= line.box.bottom - slack;
    if (isRaisedMark(c, line) || 10 * c.height < 3 * height) continue;
    grounded.push_back(bottom);
    if (!spans) witnesses.push_back(bottom);
  }
  // A few glyphs standing apart from the rest (the bar of a '!' on a line of capitals,
  // all spanning it) witness nothing: a third of them at least.
  if (3 * witnesses.size() >= all.size()) return witnesses;
  return 3 * grounded.size() < all.size() ? all : grounded;
}

void measureLine(const std::vector<InkComponent>& components, LineBuild& line) {
  std::vector<int> profile(static_cast<std::size_t>(line.box.height()), 0);
  std::vector<int> runs;
  // Raised marks hold no row of the lower case: on a line of many ('Card ************4821')
  // they would put the x-line at their own bottoms.
  const bool allRaised = std::all_of(line.bodies.begin(), line.bodies.end(), [&](int index) {
    return isRaisedMark(components[index], line);
  });
  for (int index : line.bodies) {
    const InkComponent& c = components[index];
    const bool inProfile = allRaised || !isRaisedMark(c, line);
    for (int y = 0; y < c.height; ++y) {
      int run = 0;
      int rowInk = 0;
      const std::uint8_t* mask = c.mask.data() + static_cast<std::size_t>(y) * c.width;
      for (int x = 0; x < c.width; ++x) {
        const bool ink = mask[x] != 0;
        rowInk += ink;
        if (ink) {
          ++run;
        } else if (run > 0) {
          if (runs.size() < 4096) runs.push_back(run);
          run = 0;
        }
      }
      if (run > 0 && runs.size() < 4096) runs.push_back(run);
      if (inProfile) profile[c.top + y - line.box.top] += rowInk;
    }
  }
  line.baseline = medianOf(baselineWitnesses(components, line));
  line.stroke = std::max(1, medianOf(runs));
  const int peak = *std::max_element(profile.begin(), profile.end());
  int xLine = line.box.top;
  for (int r = 0; r < static_cast<int>(profile.size()); ++r) {
    if (2 * profile[r] >= peak) {
      xLine = line.box.top + r;
      break;
    }
  }
  const int bodyHeight = line.baseline - line.box.top;
  line.xHeight = line.baseline - xLine;
  if (line.xHeight * 100 >= bodyHeight * 92) {
    const int lower = lowerXLine(profile, std::min(bodyHeight, line.box.height()));
    if (lower >= 0) line.xHeight = bodyHeight - lower;
  }
  if (line.xHeight * 100 >= bodyHeight * 92) {
    const int lower = lowerCaseHeight(components, line, bodyHeight);
    if (lower > 0) line.xHeight = lower;
  }
  // Figures and capitals enough to fill half the densest row put the x-line at their
  // tops even below 92 % of the body ('Call +44 (0)20 7946 0958 or mail'); where two or
  // more glyphs of the lower case stand lower, they are the better witness (in ordinary
  // lines they agree with the rows within a pixel of overshoot).
  const int lower = lowerCaseHeight(components, line, bodyHeight, true);
  if (lower > 0 && line.xHeight > lower + 1) line.xHeight = lower;
  if (line.xHeight * 10 < bodyHeight * 3) line.xHeight = bodyHeight * 7 / 10;
  line.xHeight = std::max(1, line.xHeight);
}

// A line of capitals or digits alone has no x-line of its own: its tops all align and
// measureLine takes the cap height for the x-height, so c, o, s, 0 would read as lower case.
// Where other lines of the page show both heights, such a line of about their body height
// takes their proportion. A line mostly of figures and capitals beside a letter or two of
// the lower case measures its x-line at the figures' tops ('Tel 0113 496 0000': its zeros
// would read o): well above that of the page's lines of its body (within a pixel), it takes
// theirs. A line of short lower case has a smaller body and is left alone.
void settleCapitalLines(std::vector<LineBuild>& lines) {
  std::vector<int> perMille, bodies;
  for (const LineBuild& line : lines) {
    const int body = line.baseline - line.box.top;
    if (body > 0 && line.xHeight * 100 < body * 85) {
      perMille.push_back(line.xHeight * 1000 / body);
      bodies.push_back(body);
    }
  }
  if (perMille.empty()) return;
  const int ratio = medianOf(perMille);
  const int typical = medianOf(bodies);
  std::vector<int> settled(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int body = lines[i].baseline - lines[i].box.top;
    if (body * 100 < typical * 85 || body * 100 > typical * 115) continue;
    std::vector<int> alike;
    for (const LineBuild& other : lines) {
      const int otherBody = other.baseline - other.box.top;
      if (std::abs(otherBody - body) <= 1 && other.xHeight * 100 < otherBody * 85) {
        alike.push_back(other.xHeight);
      }
    }
    const int x = lines[i].xHeight;
    if (x * 100 >= body * 92) {
      settled[i] = std::max(1, (body * ratio + 500) / 1000);
    } else if (!alike.empty() && 100 * x >= 108 * medianOf(alike)) {
      settled[i] = std::max(1, medianOf(alike));
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (settled[i] > 0) lines[i].xHeight = settled[i];
  }
}

bool isDash(const InkComponent& c, const LineBuild& line);

// Whether `c` hangs from `line`'s baseline as a comma does: within the line's columns,
// starting in the lower half of its x-height, ending no lower than a descender, no larger
// than an x-height and no more than half the line's height.
bool hangsFromBaseline(const InkComponent& c, const LineBuild& line) {
  const int x = line.xHeight, b = line.baseline;
  const Box box = boxOf(c);
  if (box.right < line.box.left - x || box.left > line.box.right + x) return false;
  if (std::max(c.width, c.height) > x || 2 * c.height > line.box.height()) return false;
  return 2 * c.top >= 2 * b - x && c.top < b && 10 * (c.top + c.height) <= 10 * b + 6 * x;
}

// A footnote's figure set above its line ('costs fell by 8%¹') rises past the capitals,
// so it shares too few rows with the line to join it and starts a line of its own. A line
// of a few bodies that ends in the upper half of a taller line's x-height, rising no more
// than half that line's body above it, within its columns, is part of that line.
void attachRaisedLines(const std::vector<InkComponent>& components, std::vector<LineBuild>& lines) {
  for (std::size_t i = 0; i < lines.size();) {
    const Box piece = lines[i].box;
    std::size_t host = lines.size();
    for (std::size_t j = 0; j < lines.size() && host == lines.size(); ++j) {
      const LineBuild& line = lines[j];
      const int x = line.xHeight, body = line.baseline - line.box.top;
      if (j == i || lines[i].bodies.size() > kMostRaisedGlyphs || 5 * piece.height() > 4 * body) {
        continue;
      }
      const bool raised = piece.bottom > line.box.top &&
                          2 * piece.bottom <= 2 * line.baseline - x &&
                          2 * piece.top >= 2 * line.box.top - body;
      const bool within =
          piece.left >= line.box.left - 2 * x && piece.right <= line.box.right + 2 * x;
      if (raised && within) host = j;
    }
    if (host == lines.size()) {
      ++i;
      continue;
    }
    LineBuild& line = lines[host];
    line.box = unite(line.box, piece);
    line.bodies.insert(line.bodies.end(), lines[i].bodies.begin(), lines[i].bodies.end());
    measureLine(components, line);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    i = 0;
  }
}

// Small type's comma is as tall as half an x-height, so it can pass for a glyph's body;
// its middle below the baseline, it starts a line of its own. A line of nothing but such
// pieces hanging from a taller line's baseline gives them to that line as its marks.
void demoteHangingLines(const std::vector<InkComponent>& components, std::vector<LineBuild>& lines,
                        std::vector<int>& marks) {
  for (std::size_t i = 0; i < lines.size();) {
    const LineBuild& piece = lines[i];
    bool hangs = false;
    for (std::size_t j = 0; j < lines.size() && !hangs; ++j) {
      if (j == i || 2 * piece.box.height() > lines[j].box.height()) continue;
      hangs = std::all_of(piece.bodies.begin(), piece.bodies.end(), [&](int index) {
        return hangsFromBaseline(components[index], lines[j]);
      });
    }
    if (hangs) {
      marks.insert(marks.end(), piece.bodies.begin(), piece.bodies.end());
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Where a mark may sit against a line: on the baseline (period, comma) or high (the dot
// of i or j, quotes); and no smaller than the line's strokes.
bool markBelongs(const InkComponent& c, const LineBuild& line) {
  const int x = line.xHeight, b = line.baseline;
  const int top = c.top, bottom = c.top + c.height;
  if (2 * std::max(c.width, c.height) >= x) return true;  // not small: a hyphen, a bar
  const int least = leastMark(line);
  if (std::max(c.width, c.height) < least || std::min(c.width, c.height) * 2 < least) return false;
  const bool low = 20 * top >= 20 * b - 9 * x && top < b && 10 * bottom <= 10 * b + 6 * x;
  const bool high = 20 * bottom <= 20 * b - 11 * x && 10 * top >= 10 * b - 19 * x;
  return low || high || isDash(c, line);
}

// A hyphen narrower than half an x-height (monospaced and italic faces): a bar across the
// middle of the x-height, at least half as wide again as it is thick (small type's
// one-pixel hyphen, read enlarged, is 7 x 4).
bool isDash(const InkComponent& c, const LineBuild& line) {
  const int x = line.xHeight, b = line.baseline;
  const int middle2 = 2 * c.top + c.height;  // twice the middle row
  return 2 * c.width >= 3 * c.height && 10 * c.width >= 3 * x && 10 * middle2 >= 20 * b - 16 * x &&
         10 * middle2 <= 20 * b - 4 * x;
}

// The upper dot of a colon or semicolon sits about half an x-height up, where no other
// mark does: it belongs with a dot of its size on the baseline below it, offset to the
// right by as much as the slant of an italic face moves it.
bool isUpperDot(const InkComponent& c, const InkComponent& below, const LineBuild& line) {
  const int x = line.xHeight, b = line.baseline;
  const int least = leastMark(line);
  if (std::min(c.width, c.height) < least || 2 * std::max(c.width, c.height) >= x) return false;
  if (2 * c.width < below.width || c.width > 2 * below.width) return false;
  if (20 * below.top < 20 * b - 9 * x || below.top >= b) return false;  // on the baseline
  const int gap = below.top - (c.top + c.height);
  if (gap < 1 || 10 * gap > 8 * x) return false;
  const int shift = (2 * c.left + c.width) - (2 * below.left + below.width);  // twice
  return shift >= -below.width && shift <= below.width + (gap + 1) / 2;
}

// Whether `c`, too small for a mark of the line's strokes, is the dot of an i or j that
// blur faded to a few pixels: at least two pixels across, right above a stem whose top
// stands at the x-line, apart from it by a gap of at most half an x-height. The stem is a
// component no wider than half an x-height, or in one up to 1.5 x-heights wide (an i run
// into its neighbour, ri read n) ink from the x-line down to the baseline in the dot's
// middle columns. Blur takes more from a dot than from a stroke (it spreads both ways),
// and without its dot the i reads as an r or an l. A speck that lands so is stacked on
// the letter too, and goes when the letter reads better without it.
bool isFadedDot(const InkComponent& c, const InkComponent& stem, const LineBuild& line) {
  const int x = line.xHeight, b = line.baseline;
  if (std::max(c.width, c.height) < 2 || 2 * std::max(c.width, c.height) >= x) return false;
  if (2 * stem.width > 3 * x || stem.width < c.width || stem.top + stem.height < b) return false;
  const bool narrow = 2 * stem.width <= x;
  if (narrow && (c.left < stem.left - 1 || c.left + c.width > stem.left + stem.width + 1)) {
    return false;
  }
  // The stem's top under the dot: its first ink in the dot's middle columns.
  const int middle = c.left + c.width / 2;
  const auto inkAcross = [&](int y) {
    return stem.inkAt(middle - 1, y) || stem.inkAt(middle, y) || stem.inkAt(middle + 1, y);
  };
  int top = narrow ? stem.top : -1;
  for (int y = stem.top; top < 0 && y < b; ++y) {
    if (inkAcross(y)) top = y;
  }
  if (top < 0 || std::abs(top - (b - x)) > line.stroke) return false;
  const int gap = top - (c.top + c.height);
  if (gap < 1 || 2 * gap > x) return false;
  if (narrow) return true;
  for (int y = top; y < b - line.stroke; ++y) {
    if (!inkAcross(y)) return false;
  }
  return true;
}

// Gives each smaller component to the line it sits in; the rest are specks.
// Whether `right` is the piece after `left` of a form's field cut into underscores
// (ruling.h): bars wider than thrice their height on the same rows, a column or two apart.
bool followsInAField(const InkComponent& left, const InkComponent& right) {
  const int end = left.left + left.width;
  return left.width >= 3 * left.height && right.width >= 3 * right.height &&
         right.top == left.top && right.height == left.height && right.left >= end &&
         right.left <= end + 2;
}

void assignMarks(const std::vector<InkComponent>& components, const std::vector<int>& marks,
                 std::vector<LineBuild>& lines) {
  std::vector<std::pair<int, int>> pending;  // a mark no line took at once, and its line
  for (int index : marks) {
    const InkComponent& c = components[index];
    const Box box = boxOf(c);
    const int middle = box.top + box.height() / 2;
    int best = -1;
    long bestDistance = 0;
    for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
      const LineBuild& line = lines[l];
      const int x = line.xHeight;
      if (10 * middle < 10 * line.baseline - 18 * x || 10 * middle >= 10 * line.baseline + 8 * x) {
        continue;
      }
      // As far out on either side: a list's dash stands a monospaced cell and a space
      // before its line ('- Bank: IBAN').
      if (box.right < line.box.left - 3 * x || box.left > line.box.right + 3 * x) continue;
      if (box.width() > 3 * x && 2 * box.height() < x) continue;  // a rule, not a glyph
      const long distance = std::labs(2L * middle - (2L * line.baseline - x));
      if (best < 0 || distance < bestDistance) {
        best = l;
        bestDistance = distance;
      }
    }
    if (best < 0) continue;
    if (markBelongs(c, lines[best])) {
      lines[best].marks.push_back(index);
    } else {
      pending.emplace_back(index, best);
    }
  }
  // A form's field, cut into underscores, runs on past its line's last word further than
  // a mark stands from it: each underscore a column from one the line took joins it.
  std::vector<bool> taken(components.size(), false);
  for (const LineBuild& line : lines) {
    for (int index : line.marks) taken[index] = true;
  }
  for (bool more = true; more;) {
    more = false;
    for (int index : marks) {
      const InkComponent& c = components[index];
      if (taken[index] || c.width < 3 * c.height) continue;
      for (LineBuild& line : lines) {
        const bool follows = std::any_of(line.marks.begin(), line.marks.end(), [&](int other) {
          return followsInAField(components[other], c);
        });
        if (follows) {
          line.marks.push_back(index);
          taken[index] = more = true;
          break;
        }
      }
    }
  }
  for (const auto& [index, l] : pending) {
    LineBuild& line = lines[l];
    std::vector<int> candidates = line.marks;  // a comma may be tall enough to be a body
    candidates.insert(candidates.end(), line.bodies.begin(), line.bodies.end());
    for (int below : candidates) {
      if (isUpperDot(components[index], components[below], line) ||
          isFadedDot(components[index], components[below], line)) {
        line.marks.push_back(index);
        break;
      }
    }
  }
}

// The box of `c`'s ink shrunk to what its mask still holds; false when nothing is left.
bool shrinkToInk(InkComponent& c) {
  int left = c.width, top = c.height, right = -1, bottom = -1, pixels = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (!c.mask[static_cast<std::size_t>(y) * c.width + x]) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      ++pixels;
    }
  }
  if (pixels == 0) return false;
  InkComponent shrunk;
  shrunk.left = c.left + left;
  shrunk.top = c.top + top;
  shrunk.width = right - left + 1;
  shrunk.height = bottom - top + 1;
  shrunk.pixels = pixels;
  shrunk.mask.resize(static_cast<std::size_t>(shrunk.width) * shrunk.height);
  for (int y = 0; y < shrunk.height; ++y) {
    for (int x = 0; x < shrunk.width; ++x) {
      shrunk.mask[static_cast<std::size_t>(y) * shrunk.width + x] =
          c.mask[static_cast<std::size_t>(y + top) * c.width + x + left];
    }
  }
  c = std::move(shrunk);
  return true;
}

// The dot of an i run into the hook of an f before it ('first', 'office'): the i's stem
// stands alone, x-height tall with a stem's narrow top and no mark above it, and its dot
// is the end of the f's hook, so the cut between them gives the i the hook's tip and it
// reads l. Where a neighbour's ink stands over the stem's top columns above the x-line,
// no taller than half an x-height and clear of the stem by a pixel or more, it is taken
// from the neighbour as the i's dot.
void freeRunInDots(std::vector<InkComponent>& components, std::vector<LineBuild>& lines) {
  for (LineBuild& line : lines) {
    const int x = line.xHeight, b = line.baseline, stroke = line.stroke;
    const std::vector<int> bodies = line.bodies;
    for (int stemIndex : bodies) {
      const InkComponent stem = components[stemIndex];
      const int stemBottom = stem.top + stem.height;
      if (4 * stem.width > 3 * x) continue;
      if (std::abs(stem.top - (b - x)) > stroke || std::abs(stemBottom - b) > stroke) continue;
      // Its top is a stem's (a serif's flag beside it at most), not an r's arm.
      int topLeft = stem.width, topRight = -1;
      for (int py = 0; py < std::min(stem.height, std::max(1, stroke)); ++py) {
        for (int px = 0; px < stem.width; ++px) {
          if (!stem.mask[static_cast<std::size_t>(py) * stem.width + px]) continue;
          topLeft = std::min(topLeft, px), topRight = std::max(topRight, px);
        }
      }
      if (topRight < 0 || 2 * (topRight - topLeft + 1) > 5 * std::max(1, stroke)) continue;
      bool dotted = false;
      for (int m : line.marks) {
        const InkComponent& mark = components[m];
        dotted =
            dotted || (mark.top + mark.height <= stem.top && mark.left < stem.left + stem.width &&
                       mark.left + mark.width > stem.left);
      }
      if (dotted) continue;
      // The dot stands over the stem proper: its columns halfway down, serifs aside.
      int midLeft = stem.width, midRight = -1;
      const std::size_t middleRow = static_cast<std::size_t>(stem.height / 2) * stem.width;
      for (int px = 0; px < stem.width; ++px) {
        if (stem.mask[middleRow + px]) midLeft = std::min(midLeft, px), midRight = px;
      }
      if (midRight < 0 || midRight - midLeft > std::max(1, stroke)) continue;  // one stroke
      const int x0 = stem.left + midLeft - 1, x1 = stem.left + midRight + 2;
      const int bottom = stem.top - 1;  // a pixel's gap at least
      const int top = std::max(0, stem.top - (x * 9) / 10);
      for (int hookIndex : bodies) {
        if (hookIndex == stemIndex) continue;
        InkComponent& hook = components[hookIndex];
        if (hook.left >= stem.left || hook.left + hook.width < x0 || hook.top >= bottom) continue;
        // The hook's ink in the stem's columns above the gap, and none in the gap's row.
        int dotTop = INT_MAX, dotBottom = -1, count = 0;
        bool gapInked = false;
        for (int py = hook.top; py < hook.top + hook.height; ++py) {
          for (int px = std::max(x0, hook.left); px < std::min(x1, hook.left + hook.width); ++px) {
            if (!hook.inkAt(px, py)) continue;
            if (py >= bottom) {
              gapInked = gapInked || py < stem.top;
              continue;
            }
            if (py < top) continue;
            dotTop = std::min(dotTop, py), dotBottom = std::max(dotBottom, py);
            ++count;
          }
        }
        if (gapInked || count < 2 || 2 * (dotBottom - dotTop + 1) > x) continue;
        // Nothing but the f stands right against the stem's left: the stem of a broken a
        // has its bowl there.
        bool crowded = false;
        for (int other : bodies) {
          const InkComponent& o = components[other];
          crowded = crowded || (other != stemIndex && other != hookIndex && o.left < stem.left &&
                                o.left + o.width >= stem.left - 1 && o.top < stemBottom &&
                                o.top + o.height > stem.top);
        }
        if (crowded) continue;
        InkComponent dot;
        dot.left = x0;
        dot.top = dotTop;
        dot.width = x1 - x0;
        dot.height = dotBottom - dotTop + 1;
        dot.mask.assign(static_cast<std::size_t>(dot.width) * dot.height, 0);
        for (int py = dotTop; py <= dotBottom; ++py) {
          for (int px = x0; px < x1; ++px) {
            if (!hook.inkAt(px, py)) continue;
            dot.mask[static_cast<std::size_t>(py - dotTop) * dot.width + (px - x0)] = 1;
            hook.mask[static_cast<std::size_t>(py - hook.top) * hook.width + (px - hook.left)] = 0;
          }
        }
        if (!shrinkToInk(dot) || !shrinkToInk(hook)) continue;
        components.push_back(std::move(dot));
        line.marks.push_back(static_cast<int>(components.size()) - 1);
        break;
      }
    }
  }
}

// Whether any ink of `a` lies within `reach` pixels (in x and in y) of ink of `b`.
bool inkWithin(const InkComponent& a, const InkComponent& b, int reach) {
  if (a.left > b.left + b.width - 1 + reach || b.left > a.left + a.width - 1 + reach ||
      a.top > b.top + b.height - 1 + reach || b.top > a.top + a.height - 1 + reach) {
    return false;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!a.mask[static_cast<std::size_t>(y) * a.width + x]) continue;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          if (b.inkAt(a.left + x + dx, a.top + y + dy)) return true;
        }
      }
    }
  }
  return false;
}

// Whether `letter` has ink both left and right of `piece` on most of its rows: the piece
// sits in a hole of the letter (the dot inside a monospaced zero), not on its edge.
bool enclosedBy(const InkComponent& piece, const InkComponent& letter) {
  int enclosed = 0;
  for (int y = piece.top; y < piece.top + piece.height; ++y) {
    bool left = false, right = false;
    for (int x = letter.left; x < piece.left && !left; ++x) left = letter.inkAt(x, y);
    for (int x = piece.left + piece.width; x < letter.left + letter.width && !right; ++x) {
      right = letter.inkAt(x, y);
    }
    enclosed += left && right;
  }
  return 2 * enclosed > piece.height;
}

// The first row holding ink of `c` in columns [x0, x1); below its box when none does.
int inkTopIn(const InkComponent& c, int x0, int x1) {
  for (int y = c.top; y < c.top + c.height; ++y) {
    for (int x = std::max(x0, c.left); x < std::min(x1, c.left + c.width); ++x) {
      if (c.inkAt(x, y)) return y;
    }
  }
  return c.top + c.height;
}

bool isHigh(const Box& box, const LineBuild& line) {
  return 20 * box.bottom <= 20 * line.baseline - 9 * line.xHeight &&
         10 * box.height() <= 8 * line.xHeight;
}

// Merges the parts of one glyph: stacked parts (i, j, =, :, ;, ?, !), parts that are not
// dots crossing into a larger part's box or lying mostly within it (the rings of %), and
// a pair of high ticks (").
std::vector<GlyphCut> groupGlyphs(const std::vector<InkComponent>& components,
                                  const LineBuild& line) {
  std::vector<int> members = line.bodies;
  members.insert(members.end(), line.marks.begin(), line.marks.end());
  std::sort(members.begin(), members.end(),
            [&](int a, int b) { return components[a].left < components[b].left; });
  const std::size_t n = members.size();
  std::vector<Box> boxes(n);
  for (std::size_t i = 0; i < n; ++i) boxes[i] = boxOf(components[members[i]]);
  std::vector<bool> isMark(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    isMark[i] = std::find(line.marks.begin(), line.marks.end(), members[i]) != line.marks.end();
  }
  UnionFind groups(n);
  std::vector<bool> attached(n, false);
  std::vector<bool> detachable(n, false);  // a mark stacked on a letter-sized part
  const int dot = 5 * line.stroke / 2;

  for (std::size_t i = 0; i < n; ++i) {
    // No glyph has a part of its own below the baseline: a mark there (an underscore
    // under a descender) stacks on nothing.
    if (!isMark[i] || boxes[i].top >= line.baseline) continue;
    int partner = -1;
    double bestShare = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      // Two dots (or a dot over small type's comma, half an x-height tall), the upper one
      // moved right by an italic slant: compared as if upright. A quote after a period is
      // a tick, taller than wide.
      Box upper = boxes[i], lower = boxes[j];
      if (upper.top > lower.top) std::swap(upper, lower);
      if (2 * upper.height() <= 3 * upper.width() && 2 * upper.width() >= lower.width() &&
          upper.width() <= 2 * lower.width() &&
          2 * std::max(upper.width(), upper.height()) < line.xHeight &&
          5 * std::max(lower.width(), lower.height()) <= 3 * line.xHeight &&
          upper.bottom <= lower.top) {
        const int slant =
            std::max(0, std::min(upper.left - lower.left, (lower.top - upper.bottom) / 4));
        upper.left -= slant;
        upper.right -= slant;
      }
      if (lower.left >= upper.right || lower.right <= upper.left) continue;
      const int narrower = std::min(boxes[i].width(), boxes[j].width());
      const double share = static_cast<double>(horizontalOverlap(upper, lower)) / narrower;
      // Stacked: one above the other, touching rows at most (the rings and bar of a small %).
      // Over touching letters (wider than 0.8 x-heights) the rows are their ink's in the
      // mark's columns: the dot of an i run into an h stands above the i, not the h's stem.
      Box under = boxes[j];
      if (!isMark[j] && 5 * under.width() > 4 * line.xHeight &&
          boxes[i].top < under.top + under.height() / 2) {
        under.top =
            std::max(under.top, inkTopIn(components[members[j]], boxes[i].left, boxes[i].right));
      }
      const int shorter = std::min(boxes[i].height(), boxes[j].height());
      if (share < 0.5 || verticalOverlap(boxes[i], under) > std::max(1, shorter / 4)) continue;
      if (share > bestShare) {
        bestShare = share;
        partner = static_cast<int>(j);
      }
    }
    if (partner >= 0) {
      groups.unite(static_cast<int>(i), partner);
      attached[i] = attached[partner] = true;
      if (!isMark[partner]) detachable[i] = true;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Box& inner = boxes[i];
    if (std::max(inner.width(), inner.height()) <= dot) continue;
    for (std::size_t j = 0; j < n; ++j) {
      const Box& outer = boxes[j];
      if (j == i || outer.width() * outer.height() <= inner.width() * inner.height()) continue;
      // A part lower than the letters crossing into a larger one's box (kerned
      // neighbours are letters and only touch corners), or lying mostly within it. An
      // underscore under a descender ('config_v2') lies below the baseline, mostly
      // beyond the letter's columns.
      const bool below =
          inner.top >= line.baseline && 2 * horizontalOverlap(inner, outer) < inner.width();
      const bool crossing = 10 * inner.height() <= 7 * line.xHeight && !below &&
                            horizontalOverlap(inner, outer) > 0 &&
                            verticalOverlap(inner, outer) > 0;
      if (crossing || (2 * horizontalOverlap(inner, outer) >= inner.width() &&
                       2 * verticalOverlap(inner, outer) >= inner.height())) {
        groups.unite(static_cast<int>(i), static_cast<int>(j));
        attached[i] = attached[j] = true;
      }
    }
  }
  // A dot-sized mark within a letter's box, its ink a pixel from the letter's, is a piece
  // that broke off it when the page was binarised (the terminal of a serif s); a period
  // tucked under a kerned letter reaches past its box or keeps a gap from its ink.
  // Up high no period is mistaken for it: a piece there crossing into a letter's columns
  // (the ear of an f) is taken too. A piece in a hole of the letter is no broken edge.
  for (std::size_t i = 0; i < n; ++i) {
    if (!isMark[i] || attached[i]) continue;
    const Box& piece = boxes[i];
    if (2 * std::max(piece.width(), piece.height()) >= line.xHeight) continue;
    const bool high = isHigh(piece, line);
    for (std::size_t j = 0; j < n; ++j) {
      const Box& letter = boxes[j];
      if (isMark[j]) continue;
      if (high ? horizontalOverlap(piece, letter) <= 0 || piece.bottom > letter.bottom
               : piece.left < letter.left || piece.right > letter.right || piece.top < letter.top ||
                     piece.bottom > letter.bottom) {
        continue;
      }
      const InkComponent &c = components[members[i]], &body = components[members[j]];
      if (!inkWithin(c, body, 2) || enclosedBy(c, body)) continue;
      groups.unite(static_cast<int>(i), static_cast<int>(j));
      attached[i] = attached[j] = true;
      break;
    }
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::size_t j = i + 1;
    if (attached[i] || attached[j] || !isHigh(boxes[i], line) || !isHigh(boxes[j], line)) continue;
    const int gap = boxes[j].left - boxes[i].right;
    const int shared = verticalOverlap(boxes[i], boxes[j]);
    if (gap >= 0 && 2 * gap <= line.xHeight &&
        2 * shared >= std::min(boxes[i].height(), boxes[j].height())) {
      groups.unite(static_cast<int>(i), static_cast<int>(j));
      attached[i] = attached[j] = true;
    }
  }

  // Marks that belong to no glyph and are shaped or placed as no mark of their own is:
  // a dot high up on no stem (a lone quote is a tick, a quarter taller than wide or more: a curly
  // apostrophe is a head and a short tail), a dot on the baseline under 1.2 strokes across and far
  // from its neighbours for the line's spacing (a period is rounder than the strokes, or sits close
  // to its word, the dots of an ellipsis to each other; a monospaced period, in the middle of its
  // cell, about half an x-height from its neighbours).
  std::vector<int> bodyGaps;
  for (std::size_t i = 0, last = n; i < n; ++i) {
    if (isMark[i]) continue;
    if (last < n && boxes[i].left > boxes[last].right) {
      bodyGaps.push_back(boxes[i].left - boxes[last].right);
    }
    last = i;
  }
  const int spacing = medianOf(bodyGaps);  // widely spaced lines keep their lone periods
  std::vector<bool> dropped(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (!isMark[i] || attached[i]) continue;
    const Box& box = boxes[i];
    if (2 * std::max(box.width(), box.height()) >= line.xHeight) continue;
    if (isDash(components[members[i]], line)) continue;
    if (isHigh(box, line)) {
      // A backquote is a slanted tick about as wide as tall, apart from the letters: thin
      // ink across its box, no smaller than the line's strokes, unlike a round dot or a speck.
      const InkComponent& c = components[members[i]];
      bool slantedTick = 2 * std::max(box.width(), box.height()) >= 3 * line.stroke &&
                         std::max(box.width(), box.height()) >= 3 &&
                         10 * c.pixels < 6 * box.width() * box.height();
      for (std::size_t j = 0; j < n && slantedTick; ++j) {  // a piece of a letter is not one
        slantedTick = j == i || isMark[j] || !inkWithin(c, components[members[j]], 2);
      }
      // Small type's apostrophe is a pixel or two of grey: read enlarged it binarises as a
      // round dot, which a page pixel across and over the gap between two letters is kept
      // for the network to read (over a letter's columns it is an i's dot the letter hides).
      bool smallTick =
          line.enlargement > 1 && std::max(box.width(), box.height()) >= line.enlargement;
      const int middle = box.left + box.width() / 2;
      for (std::size_t j = 0; j < n && smallTick; ++j) {
        smallTick = isMark[j] || middle < boxes[j].left || middle >= boxes[j].right;
      }
      dropped[i] = !slantedTick && !smallTick &&
                   (4 * box.height() < 5 * box.width() || 4 * box.height() < line.xHeight);
      continue;
    }
    int gap = INT_MAX;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      if (boxes[j].left >= box.right) gap = std::min(gap, boxes[j].left - box.right);
      if (boxes[j].right <= box.left) gap = std::min(gap, box.left - boxes[j].right);
      if (boxes[j].left < box.right && boxes[j].right > box.left) gap = 0;
    }
    const bool dotSized = 10 * std::max(box.width(), box.height()) >= 12 * line.stroke;
    const long far = std::max(12L * line.xHeight, 30L * spacing);
    dropped[i] = !dotSized && 20 * static_cast<long>(gap) > far;
  }
  std::vector<int> slot(n, -1);
  std::vector<GlyphCut> glyphs;
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    const int root = groups.find(static_cast<int>(i));
    if (slot[root] < 0) {
      slot[root] = static_cast<int>(glyphs.size());
      glyphs.push_back(GlyphCut{});
    }
    GlyphCut& glyph = glyphs[slot[root]];
    glyph.box = unite(glyph.box, boxes[i]);
    glyph.parts.push_back(members[i]);
    if (detachable[i]) glyph.stacked.push_back(members[i]);
  }
  std::sort(glyphs.begin(), glyphs.end(), [](const GlyphCut& a, const GlyphCut& b) {
    return a.box.left + a.box.right < b.box.left + b.box.right;
  });
  return glyphs;
}

// The pieces of a form's field cut into underscores (ruling.h).
std::vector<bool> fieldPieces(const std::vector<InkComponent>& components) {
  std::vector<int> bars;
  for (int i = 0; i < static_cast<int>(components.size()); ++i) {
    if (components[i].width >= 3 * components[i].height) bars.push_back(i);
  }
  std::sort(bars.begin(), bars.end(),
            [&](int a, int b) { return components[a].left < components[b].left; });
  std::vector<bool> pieces(components.size(), false);
  for (std::size_t a = 0; a < bars.size(); ++a) {
    const InkComponent& left = components[bars[a]];
    for (std::size_t b = a + 1; b < bars.size(); ++b) {
      const InkComponent& right = components[bars[b]];
      if (right.left > left.left + left.width + 2) break;
      if (followsInAField(left, right)) pieces[bars[a]] = pieces[bars[b]] = true;
    }
  }
  return pieces;
}

}  // namespace

PageLayout layoutPage(const GreyImage& ink, int enlargement) {
  return layoutComponents(findInkComponents(ink), enlargement);
}

PageLayout layoutComponents(std::vector<InkComponent> components, int enlargement) {
  PageLayout layout;
  layout.components = withoutRuling(std::move(components));
  const std::vector<InkComponent>& all = layout.components;
  std::vector<int> heights;
  // A form's field cut into underscores says nothing of the letters' height.
  const std::vector<bool> underscores = fieldPieces(all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const InkComponent& c = all[i];
    if (std::max(c.width, c.height) >= kTinySide && !underscores[i]) heights.push_back(c.height);
  }
  if (heights.empty()) return layout;
  const int bodyHeight = std::max(kTinySide, (medianOf(heights) * 45 + 99) / 100);
  std::vector<int> bodies, marks;
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    if (all[i].pixels == 0) continue;
    (all[i].height >= bodyHeight ? bodies : marks).push_back(i);
  }
  std::vector<LineBuild> lines = buildLines(all, bodies);
  mergeLines(lines);
  for (LineBuild& line : lines) {
    measureLine(all, line);
    line.enlargement = enlargement;
  }
  attachRaisedLines(all, lines);
  demoteHangingLines(all, lines, marks);
  settleCapitalLines(lines);
  assignMarks(all, marks, lines);
  freeRunInDots(layout.components, lines);
  std::sort(lines.begin(), lines.end(),
            [](const LineBuild& a, const LineBuild& b) { return a.box.top < b.box.top; });
  for (const LineBuild& build : lines) {
    LayoutLine line;
    line.baseline = build.baseline;
    line.xHeight = build.xHeight;
    line.strokeWidth = build.stroke;
    line.glyphs = groupGlyphs(all, build);
    for (const GlyphCut& glyph : line.glyphs) line.box = unite(line.box, glyph.box);
    layout.lines.push_back(std::move(line));
  }
  return layout;
}

void rowSpan(const GlyphCut& cut, int y, int& from, int& to) {
  from = cut.fromX;
  to = cut.toX;
  const long left = static_cast<long>(y) - cut.leftTop;
  if (left >= 0 && left < static_cast<long>(cut.leftPath.size())) {
    from = std::max(from, cut.leftPath[static_cast<std::size_t>(left)]);
  }
  const long right = static_cast<long>(y) - cut.rightTop;
  if (right >= 0 && right < static_cast<long>(cut.rightPath.size())) {
    to = std::min(to, cut.rightPath[static_cast<std::size_t>(right)]);
  }
}

GreyImage cutInk(const PageLayout& layout, const GlyphCut& cut) {
  GreyImage image(cut.box.width(), cut.box.height());
  for (int index : cut.parts) {
    const InkComponent& c = layout.components[index];
    const int y0 = std::max(c.top, cut.box.top);
    const int y1 = std::min(c.top + c.height, cut.box.bottom);
    for (int y = y0; y < y1; ++y) {
      int from = 0, to = 0;
      rowSpan(cut, y, from, to);
      const int x0 = std::max({c.left, cut.box.left, from});
      const int x1 = std::min({c.left + c.width, cut.box.right, to});
      // [x0, x1) lies within the box: the image's row written directly.
      if (x1 <= x0) continue;
      const std::uint8_t* mask =
          c.mask.data() + static_cast<std::size_t>(y - c.top) * c.width + (x0 - c.left);
      std::uint8_t* row = image.data() + static_cast<std::size_t>(y - cut.box.top) * image.width() +
                          (x0 - cut.box.left);
      for (int i = 0; i < x1 - x0; ++i) {
        if (mask[i]) row[i] = 0;
      }
    }
  }
  return image;
}

Box inkBox(const PageLayout& layout, const GlyphCut& cut) {
  Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  forEachCutInk(layout, cut, [&box](int x, int y) {
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x + 1);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y + 1);
  });
  return box.empty() ? Box{} : box;
}

}  // namespace reader
}  // namespace quillmark
