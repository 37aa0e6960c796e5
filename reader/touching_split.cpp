#include "reader/touching_split.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace quillmark {
namespace reader {

namespace {

// A piece is at most this many x-heights wide, and a split must beat the whole by this.
constexpr double kWidestPiece = 2.6;
constexpr double kLeastGain = 0.1;
// A split at the columns of the ink weighed by its grey must beat the whole by this
// (chosen on the reading benchmark's 10 and 12 px pages and those scaled to half size).
constexpr double kGreyGain = 0.05;
// Tried beside a split at the ink's columns, a split at the grey's must read better than it
// by this (a w touching an n cut as v and m reads a little better than as w and n).
constexpr double kGreyBesideGain = 0.1;
// A cut through two strokes must gain more (an o read with some doubt still reads worse
// than the c and ) it can be cut into), and its pieces may be no narrower than a stem
// pair: the arc beside such a cut reads as a bar.
constexpr double kTwoStrokeGain = 0.15;
constexpr double kTwoStrokeNarrowest = 0.3;
// A cut with a mark split: its pieces may read this much worse than the cut without it.
constexpr double kMarkedSlack = 0.2;
constexpr int kCandidatesPerXHeight = 4;
// A flat stretch of the profile this many columns wide is tried at its ends too.
constexpr int kLongFlat = 4;
// A cut between pieces may bend this many x-heights either side of its column, when the
// whole reads below kBentBelow and no straight cut splits it; a piece beside such a cut is at least
// kBentShortest x-heights tall (a bent cut leaves the hook of an f or a serif's foot a piece that
// reads as a period).
constexpr double kPathBand = 0.25;
constexpr double kMostPathWork = 5e7;
constexpr double kBentBelow = 0.5;
constexpr double kBentShortest = 0.5;
constexpr int kMostReads = 400;

// Pieces of one glyph broken apart: at most so many, together no wider than this, and
// the join must beat its least-confident member by this and read at least so well.
constexpr std::size_t kMostBroken = 3;
constexpr double kWidestJoin = 2.0;
constexpr double kJoinGain = 0.1;
constexpr double kLeastJoinReading = 0.5;
// After a split, the members of a join are narrower than this (in x-heights): the bars of a
// broken letter, not a letter.
constexpr double kWidestSplitPiece = 0.75;
// A W whose crossing hairlines binarising lost is two pieces a few columns apart, each read
// with doubt: pieces so far apart are tried as one only when every one of them reads below
// kMostGappedMember (letters set apart read with confidence, or one of them does) and they
// stand beside each other over at least half the join's height.
constexpr double kWidestBrokenGap = 0.25;
constexpr double kMostGappedMember = 0.6;

struct Column {
  int ink = 0;
  int runs = 0;  // vertical runs of ink: two in the middle of an o
};

// Each column's ink, cut straight down.
std::vector<Column> columnProfile(const GreyImage& own) {
  std::vector<Column> profile(static_cast<std::size_t>(own.width()));
  for (int x = 0; x < own.width(); ++x) {
    bool inside = false;
    for (int y = 0; y < own.height(); ++y) {
      const bool ink = own.at(x, y) < 128;
      profile[x].ink += ink;
      profile[x].runs += ink && !inside;
      inside = ink;
    }
  }
  return profile;
}

// The profile's ink counted by its darkness in `grey` (paper 255, the darkest ink of the
// cut 1), the cut's ink `own` at `box` of it: the light grey that binarising ran between
// letters a pixel apart weighs little, a stem of dark ink as much as before.
void weighByGrey(const GreyImage& grey, const GreyImage& own, const Box& box,
                 std::vector<Column>& profile) {
  int darkest = 255;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      if (own.at(x, y) < 128) darkest = std::min<int>(darkest, grey.at(box.left + x, box.top + y));
    }
  }
  const double span = std::max(1, 255 - darkest);
  for (int x = 0; x < own.width() && x < static_cast<int>(profile.size()); ++x) {
    double weight = 0;
    for (int y = 0; y < own.height(); ++y) {
      if (own.at(x, y) >= 128) continue;
      weight += std::min(1.0, (255 - grey.at(box.left + x, box.top + y)) / span);
    }
    profile[static_cast<std::size_t>(x)].ink = static_cast<int>(std::lround(weight));
  }
}

// A cut between two pieces near a column: in every row of the cut, the column from which
// on ink goes to the right-hand piece. Where glyphs touch, an r's arm over the stem beside
// it or a serif under the next glyph's bowl, no column parts them without cutting both:
// a path that bends around the arm cuts only where they join.
struct Path {
  std::vector<int> xs;  // in the cut's own columns, one per row
  Column crossed;       // the rows where it cuts ink, and their runs
};

// The path near column `x0` of `own` (the cut's ink), at most `band` columns from it and
// moving a column a row at most, that cuts ink in the fewest rows (then bends least).
Path cheapestPath(const GreyImage& own, int x0, int band) {
  const int width = own.width();
  const int height = own.height();
  const int lo = std::max(0, x0 - band);
  const int hi = std::min(width - 1, x0 + band);
  const int n = hi - lo + 1;
  const auto ink = [&](int x, int y) {
    return x >= 0 && x < width && y >= 0 && y < height && own.at(x, y) < 128;
  };
  // Whether a path at column b in row y, at column a in the row above, cuts ink: its
  // own pixel (as a column cuts its ink), or where it steps aside, the diagonal of ink it
  // steps across.
  const auto parted = [&](int a, int b, int y) -> int {
    if (ink(b, y)) return 1;
    if (b == a - 1 && ink(a - 1, y - 1) && ink(a, y)) return 1;
    if (b == a + 1 && ink(a + 1, y - 1) && ink(a, y)) return 1;
    return 0;
  };
  constexpr int kPartedCost = 8;  // a pixel parted weighs as much as bending so far
  std::vector<int> cost(static_cast<std::size_t>(n));
  std::vector<int> step(static_cast<std::size_t>(n) * height, 0);
  for (int p = 0; p < n; ++p) {
    cost[p] = kPartedCost * parted(lo + p, lo + p, 0) + std::abs(lo + p - x0);
  }
  for (int y = 1; y < height; ++y) {
    std::vector<int> next(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) {
      int best = -1, bestCost = 0;
      for (int d : {0, -1, 1}) {
        const int q = p + d;
        if (q < 0 || q >= n) continue;
        const int c = cost[q] + kPartedCost * parted(lo + q, lo + p, y);
        if (best < 0 || c < bestCost) {
          best = q;
          bestCost = c;
        }
      }
      next[p] = bestCost + std::abs(lo + p - x0);
      step[static_cast<std::size_t>(y) * n + p] = best;
    }
    cost = std::move(next);
  }
  int p = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  Path path;
  path.xs.assign(static_cast<std::size_t>(height), 0);
  for (int y = height - 1; y >= 0; --y) {
    path.xs[static_cast<std::size_t>(y)] = lo + p;
    if (y > 0) p = step[static_cast<std::size_t>(y) * n + p];
  }
  bool inside = false;
  for (int y = 0; y < height; ++y) {
    const int a = path.xs[static_cast<std::size_t>(y > 0 ? y - 1 : 0)];
    const int count = parted(a, path.xs[static_cast<std::size_t>(y)], y);
    path.crossed.ink += count;
    path.crossed.runs += count > 0 && !inside;
    inside = count > 0;
  }
  return path;
}

// Thin columns: local minima of the profile no heavier than two strokes, the middle of a
// flat stretch (and the ends of a long one through `oneStroke` columns), at least
// `margin` columns from either side; the thinnest `most` of them.
std::vector<int> thinColumns(const std::vector<int>& profile, const std::vector<bool>& oneStroke,
                             int stroke, int margin, int most) {
  std::vector<int> found;
  const int width = static_cast<int>(profile.size());
  for (int x = margin; x <= width - margin; ++x) {
    if (x <= 0 || x >= width) continue;
    if (profile[x] > 2 * stroke || profile[x] > profile[x - 1]) continue;
    int end = x;
    while (end + 1 < width && profile[end + 1] == profile[x]) ++end;
    if (end + 1 < width && profile[end + 1] < profile[x]) {
      x = end;
      continue;
    }
    const int middle = (x + end + 1) / 2;
    const auto add = [&](int at) {
      if (at >= margin && at <= width - margin) found.push_back(at);
    };
    // Along a long flat stretch of one stroke (an arm or a serif reaching to the next
    // glyph) the glyphs meet at one end of it, not in its middle: both ends are tried too.
    const bool ends = end - x + 1 >= kLongFlat && profile[x] > 0 && oneStroke[x];
    if (ends) add(x);
    add(middle);
    if (ends) add(end + 1);
    x = end;
  }
  if (static_cast<int>(found.size()) > most) {
    std::stable_sort(found.begin(), found.end(),
                     [&](int a, int b) { return profile[a] < profile[b]; });
    found.resize(static_cast<std::size_t>(most));
    std::sort(found.begin(), found.end());
  }
  return found;
}

}  // namespace

SplitRules generalSplitRules() {
  return SplitRules();
}

SplitRules classicSplitRules() {
  SplitRules rules;
  rules.tryWidth = 1.2;
  return rules;
}

namespace {

// Where a cut may be split: its edges and candidate columns (page x), and which of them
// run through two strokes.
struct SplitPlan {
  std::vector<int> at;
  std::vector<bool> twoStroke;
  std::vector<std::vector<int>> paths;  // page columns per row from the cut's top
  bool throughTwoStrokes = false;
};

// False when the cut stays whole without a piece read.
// `bent`: the columns' cuts may bend (and without a bent one there is no plan).
// `grey`: the columns' ink weighed by the page's grey there (weighByGrey).
bool planSplit(const PageLayout& layout, const LayoutLine& line, const GlyphCut& cut,
               const CutReading& whole, const SplitRules& rules, SplitPlan& plan, bool bent = false,
               const GreyImage* grey = nullptr) {
  const double x = std::max(1, line.xHeight);
  const int width = cut.box.width();
  if (width < rules.tryWidth * x) return false;
  if (width < rules.alwaysTryWidth * x && whole.best >= rules.sureReading) return false;

  // A column of two strokes is a candidate only when the network doubts the whole; of
  // more strokes, never.
  plan.throughTwoStrokes = rules.twoStrokeCuts && whole.best < rules.sureReading;
  const GreyImage own = cutInk(layout, cut);
  // Where the network reads the whole as no glyph at all, a cut may bend around an arm
  // to part only where the glyphs join: each column's own cut, or the path bending from
  // it where that parts fewer runs of ink and stays centred on it (paths bending from
  // the columns around it are the same path).
  int band = bent ? std::max(1, static_cast<int>(kPathBand * x + 0.5)) : 0;
  // A path per column costs its height by the band: a component as large as the page (a
  // checkerboard, a photograph's noise) would take minutes, and no letter is so big.
  if (static_cast<double>(width) * own.height() * (2 * band + 1) > kMostPathWork) band = 0;
  std::vector<Column> profile = columnProfile(own);
  if (grey != nullptr) weighByGrey(*grey, own, cut.box, profile);
  std::vector<Path> paths(profile.size());
  for (int c = 0; band > 0 && c < width; ++c) {
    Path bent = cheapestPath(own, c, band);
    std::vector<int> xs = bent.xs;
    std::nth_element(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(xs.size() / 2), xs.end());
    if (xs[xs.size() / 2] == c && bent.crossed.runs < profile[c].runs) {
      profile[c] = bent.crossed;
      paths[c] = std::move(bent);
    }
  }
  if (bent &&
      std::all_of(paths.begin(), paths.end(), [](const Path& path) { return path.xs.empty(); })) {
    return false;
  }
  std::vector<int> ink;
  std::vector<bool> oneStroke;
  for (std::size_t c = 0; c < profile.size(); ++c) {
    const Column& column = profile[c];
    const bool heavy = column.runs > (plan.throughTwoStrokes ? 2 : 1);
    ink.push_back(heavy ? std::max(column.ink, 2 * line.strokeWidth + 1) : column.ink);
    // The ends of a stretch of straight cuts through one stroke's worth of ink.
    oneStroke.push_back((column.runs == 1 || column.ink <= line.strokeWidth) &&
                        paths[c].xs.empty());
  }
  const int margin = std::max(2, line.strokeWidth);
  const int most = kCandidatesPerXHeight * static_cast<int>(width / x + 1);
  const std::vector<int> columns = thinColumns(ink, oneStroke, line.strokeWidth, margin, most);
  if (columns.empty()) return false;

  plan.at.assign(1, cut.box.left);
  plan.twoStroke.assign(1, false);
  plan.paths.assign(1, {});
  for (int c : columns) {
    plan.at.push_back(cut.box.left + c);
    plan.twoStroke.push_back(profile[static_cast<std::size_t>(c)].runs > 1);
    std::vector<int> path = paths[static_cast<std::size_t>(c)].xs;  // empty when straight
    for (int& column : path) column += cut.box.left;
    plan.paths.push_back(std::move(path));
  }
  plan.at.push_back(cut.box.right);
  plan.twoStroke.push_back(false);
  plan.paths.emplace_back();
  return true;
}

// The piece of `cut` between positions i and j of the plan; its box empty without ink.
GlyphCut pieceOf(const PageLayout& layout, const GlyphCut& cut, const SplitPlan& plan, int i,
                 int j) {
  GlyphCut piece = cut;
  const std::vector<int>& left = plan.paths[static_cast<std::size_t>(i)];
  const std::vector<int>& right = plan.paths[static_cast<std::size_t>(j)];
  if (!left.empty()) {
    piece.fromX = std::max(cut.fromX, *std::min_element(left.begin(), left.end()));
    piece.leftTop = cut.box.top;
    piece.leftPath = left;
  } else {
    piece.fromX = std::max(cut.fromX, plan.at[static_cast<std::size_t>(i)]);
  }
  if (!right.empty()) {
    piece.toX = std::min(cut.toX, *std::max_element(right.begin(), right.end()));
    piece.rightTop = cut.box.top;
    piece.rightPath = right;
  } else {
    piece.toX = std::min(cut.toX, plan.at[static_cast<std::size_t>(j)]);
  }
  piece.box = inkBox(layout, piece);
  return piece;
}

// The rules of a cut with a mark stacked on a glyph that has none: tried however sure the
// network is of the whole, since the mark says it holds more than one glyph.
SplitRules markedRules(const SplitRules& rules) {
  SplitRules always = rules;
  always.sureReading = 2.0;
  return always;
}

}  // namespace

std::vector<GlyphCut> splitCandidates(const PageLayout& layout, const LayoutLine& line,
                                      const GlyphCut& cut, const CutReading& whole,
                                      const SplitRules& rules) {
  std::vector<GlyphCut> found;
  const double x = std::max(1, line.xHeight);
  // The ink's columns, then the columns weighed by grey (for small text read enlarged
  // only where the ink's give no piece).
  for (const GreyImage* grey : {static_cast<const GreyImage*>(nullptr), rules.grey}) {
    if (grey == nullptr && !found.empty() && !rules.greyBeside) break;
    SplitPlan plan;
    if (!planSplit(layout, line, cut, whole, rules, plan, false, grey)) continue;
    const int last = static_cast<int>(plan.at.size()) - 1;
    int reads = 0;
    // The search's order, every position taken as reachable.
    for (int j = 1; j <= last && reads < kMostReads; ++j) {
      if (plan.twoStroke[j] && !plan.throughTwoStrokes) continue;
      for (int i = j - 1; i >= 0 && reads < kMostReads; --i) {
        if (plan.at[j] - plan.at[i] > kWidestPiece * x) break;
        if (i == 0 && j == last) continue;
        GlyphCut piece = pieceOf(layout, cut, plan, i, j);
        if (piece.box.empty()) continue;
        found.push_back(std::move(piece));
        ++reads;
      }
    }
  }
  return found;
}

std::vector<GlyphCut> markedSplitCandidates(const PageLayout& layout, const LayoutLine& line,
                                            const GlyphCut& cut, const CutReading& whole,
                                            const SplitRules& rules) {
  return splitCandidates(layout, line, cut, whole, markedRules(rules));
}

namespace {

std::vector<ReadCut> searchSplit(const PageLayout& layout, const LayoutLine& line,
                                 const GlyphCut& cut, const CutReading& whole,
                                 const CutReader& read, const SplitRules& rules, bool bent,
                                 const GreyImage* grey = nullptr, double gain = kLeastGain) {
  const std::vector<ReadCut> unsplit{ReadCut{cut, whole}};
  SplitPlan plan;
  if (!planSplit(layout, line, cut, whole, rules, plan, bent, grey)) return unsplit;
  const double x = std::max(1, line.xHeight);
  const std::vector<int>& at = plan.at;
  const std::vector<bool>& twoStroke = plan.twoStroke;
  const bool twoStrokes = plan.throughTwoStrokes;
  const int last = static_cast<int>(at.size()) - 1;

  std::map<std::pair<int, int>, ReadCut> pieces;
  int reads = 0;
  auto piece = [&](int i, int j) -> const ReadCut* {
    auto found = pieces.find({i, j});
    if (found != pieces.end()) return &found->second;
    if (reads >= kMostReads) return nullptr;
    ReadCut part;
    part.cut = pieceOf(layout, cut, plan, i, j);
    if (part.cut.box.empty()) return nullptr;
    ++reads;
    part.reading = read(part.cut);
    return &pieces.emplace(std::make_pair(i, j), part).first->second;
  };

  // Best path to each position: its least-confident piece, then the fewest pieces.
  struct Step {
    double least = -1.0;
    int pieces = 0;
    int from = -1;
    bool twoStroke = false;  // through a column of two strokes
  };
  const auto search = [&](bool throughTwoStrokes) {
    std::vector<Step> best(at.size());
    best[0].least = 2.0;
    for (int j = 1; j <= last; ++j) {
      if (twoStroke[j] && !throughTwoStrokes) continue;
      for (int i = j - 1; i >= 0; --i) {
        const int span = at[j] - at[i];
        if (span > kWidestPiece * x) break;
        if (best[i].least < 0 || (i == 0 && j == last)) continue;
        const ReadCut* part = piece(i, j);
        if (part == nullptr) continue;
        const bool bent = !plan.paths[static_cast<std::size_t>(i)].empty() ||
                          !plan.paths[static_cast<std::size_t>(j)].empty();
        if (bent && part->cut.box.height() < kBentShortest * x) continue;
        if ((twoStroke[i] || twoStroke[j]) && part->cut.box.width() < kTwoStrokeNarrowest * x) {
          continue;
        }
        const double least = std::min(best[i].least, part->reading.best);
        const int count = best[i].pieces + 1;
        if (least > best[j].least || (least == best[j].least && count < best[j].pieces)) {
          best[j] = Step{least, count, i, best[i].twoStroke || twoStroke[j]};
        }
      }
    }
    return best;
  };
  std::vector<Step> best = search(twoStrokes);
  if (best[last].twoStroke && best[last].least < whole.best + kTwoStrokeGain) {
    best = search(false);
  }
  if (best[last].from < 0 || best[last].least < whole.best + gain) return unsplit;
  std::vector<ReadCut> chosen;
  for (int j = last; j > 0; j = best[j].from) chosen.push_back(pieces.at({best[j].from, j}));
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
}

double leastOf(const std::vector<ReadCut>& pieces) {
  double least = 2.0;
  for (const ReadCut& piece : pieces) least = std::min(least, piece.reading.best);
  return least;
}

}  // namespace

std::vector<ReadCut> splitTouching(const PageLayout& layout, const LayoutLine& line,
                                   const GlyphCut& cut, const CutReading& whole,
                                   const CutReader& read, const SplitRules& rules) {
  std::vector<ReadCut> pieces = searchSplit(layout, line, cut, whole, read, rules, false);
  if (rules.greyBeside && rules.grey != nullptr) {
    if (pieces.size() == 1 && whole.best < kBentBelow) {
      pieces = searchSplit(layout, line, cut, whole, read, rules, true);
    }
    if (pieces.size() > 1 && leastOf(pieces) >= rules.sureReading) return pieces;
    std::vector<ReadCut> weighed =
        searchSplit(layout, line, cut, whole, read, rules, false, rules.grey, kLeastGain);
    if (weighed.size() > 1 &&
        (pieces.size() == 1 || leastOf(weighed) >= leastOf(pieces) + kGreyBesideGain)) {
      pieces = std::move(weighed);
    }
    return pieces;
  }
  if (pieces.size() == 1 && rules.grey != nullptr) {
    pieces = searchSplit(layout, line, cut, whole, read, rules, false, rules.grey, kGreyGain);
  }
  // Only where no straight cut parts what the network reads as no glyph at all: a bent
  // cut takes an f's hook from an f the straight cuts part from its i well.
  if (pieces.size() > 1 || whole.best >= kBentBelow) return pieces;
  return searchSplit(layout, line, cut, whole, read, rules, true, rules.grey);
}

std::vector<ReadCut> splitMarked(const PageLayout& layout, const LayoutLine& line,
                                 const GlyphCut& cut, const CutReading& whole,
                                 const CutReading& bare, const CutReader& read,
                                 const SplitRules& rules,
                                 const std::function<bool(int classIndex)>& takesMark) {
  std::vector<ReadCut> pieces = splitTouching(layout, line, cut, whole, read, markedRules(rules));
  if (pieces.size() < 2) return {};
  double least = 2.0;
  bool marked = false;
  for (const ReadCut& piece : pieces) {
    least = std::min(least, piece.reading.best);
    if (!takesMark(piece.reading.classIndex)) continue;
    for (int part : cut.stacked) {
      const InkComponent& mark = layout.components[static_cast<std::size_t>(part)];
      const int middle = mark.left + mark.width / 2;
      marked = marked || (middle >= piece.cut.fromX && middle < piece.cut.toX);
    }
  }
  if (!marked || least < bare.best - kMarkedSlack) return {};
  return pieces;
}

namespace {

bool isPiece(const GlyphCut& cut) {
  return cut.fromX != INT_MIN || cut.toX != INT_MAX;
}

// The first and last column a cut may take ink from.
int leftEdge(const GlyphCut& cut) {
  return cut.fromX == INT_MIN ? cut.box.left : cut.fromX;
}
int rightEdge(const GlyphCut& cut) {
  return cut.toX == INT_MAX ? cut.box.right : cut.toX;
}

// Calls `tryJoin(from, to, joined)` for each run of neighbours [from, to) of `cuts` that
// joinBroken reads as one glyph, in its order.
void forEachJoin(
    const PageLayout& layout, const LayoutLine& line, const std::vector<GlyphCut>& cuts,
    const std::vector<CutReading>& readings, int opened,
    const std::function<void(std::size_t, std::size_t, const GlyphCut&, double, bool)>& tryJoin) {
  const double x = std::max(1, line.xHeight);
  // Every reading is below this when pieces read with confidence are tried as well.
  const double sure = opened > 1 ? 2.0 : generalSplitRules().sureReading;
  const int apart = std::max(0, opened - 1);
  for (std::size_t i = 0; i + 1 < cuts.size() && i < readings.size(); ++i) {
    GlyphCut joined = cuts[i];
    double least = readings[i].best;
    double most = readings[i].best;
    bool gapped = false;
    for (std::size_t j = i + 1; j < cuts.size() && j < readings.size() && j - i < kMostBroken;
         ++j) {
      const GlyphCut& next = cuts[j];
      // Pieces of one glyph leave no blank column between them (but where gaps were cut),
      // except a capital's thin inner strokes lost between two pieces both read with doubt.
      const int gap = next.box.left - joined.box.right;
      const int beside =
          std::min(joined.box.bottom, next.box.bottom) - std::max(joined.box.top, next.box.top);
      if (gap > apart) {
        // Set apart, a mark over a letter is no piece of it (a quote beside an I).
        if (gap > kWidestBrokenGap * x) break;
        const int height =
            std::max(joined.box.bottom, next.box.bottom) - std::min(joined.box.top, next.box.top);
        if (2 * beside < height) break;
        gapped = true;
      }
      joined.parts.insert(joined.parts.end(), next.parts.begin(), next.parts.end());
      joined.stacked.insert(joined.stacked.end(), next.stacked.begin(), next.stacked.end());
      // A piece keeps its own columns: beside a whole cut it is not given back the rest of
      // its component.
      if (isPiece(joined) || isPiece(next)) {
        joined.fromX = std::min(leftEdge(joined), leftEdge(next));
        joined.toX = std::max(rightEdge(joined), rightEdge(next));
      } else {
        joined.fromX = std::min(joined.fromX, next.fromX);
        joined.toX = std::max(joined.toX, next.toX);
      }
      joined.rightTop = next.rightTop;
      joined.rightPath = next.rightPath;
      joined.box = inkBox(layout, joined);
      if (joined.box.width() > kWidestJoin * x) break;
      least = std::min(least, readings[j].best);
      most = std::max(most, readings[j].best);
      if (least >= sure || (gapped && most >= kMostGappedMember)) continue;
      tryJoin(i, j + 1, joined, least, gapped);
    }
  }
}

}  // namespace

std::vector<GlyphCut> joinCandidates(const PageLayout& layout, const LayoutLine& line,
                                     const std::vector<GlyphCut>& cuts,
                                     const std::vector<CutReading>& readings, int opened) {
  std::vector<GlyphCut> found;
  forEachJoin(layout, line, cuts, readings, opened,
              [&](std::size_t, std::size_t, const GlyphCut& joined, double, bool) {
                found.push_back(joined);
              });
  return found;
}

void joinBroken(const PageLayout& layout, const LayoutLine& line, std::vector<GlyphCut>& cuts,
                std::vector<CutReading>& readings, const CutReader& read, int opened) {
  struct Join {
    std::size_t from = 0;
    std::size_t to = 0;  // the members are [from, to)
    ReadCut joined;
    bool gapped = false;
  };
  std::vector<Join> joins;
  forEachJoin(
      layout, line, cuts, readings, opened,
      [&](std::size_t from, std::size_t to, const GlyphCut& joined, double least, bool gapped) {
        const CutReading reading = read(joined);
        if (reading.best >= kLeastJoinReading && reading.best >= least + kJoinGain) {
          joins.push_back(Join{from, to, ReadCut{joined, reading}, gapped});
        }
      });
  if (joins.empty()) return;
  // The best-read joins first, those of pieces set apart after the others (the halves of a u
  // and an n beside it, a column apart, read as an m); a cut belongs to one join at most.
  std::stable_sort(joins.begin(), joins.end(), [](const Join& a, const Join& b) {
    if (a.gapped != b.gapped) return b.gapped;
    return a.joined.reading.best > b.joined.reading.best;
  });
  // A join within a larger one read with confidence and about as well gives way to it
  // where the larger one's other members are in no other join: the first two bars of a
  // grey m read as an n would leave its third a bar alone.
  const auto overlaps = [](const Join& a, std::size_t from, std::size_t to) {
    return a.from < to && from < a.to;
  };
  const double sure = generalSplitRules().sureReading;
  const auto outerOf = [&](const Join& inner) -> const Join* {
    for (const Join& outer : joins) {
      if (outer.from > inner.from || outer.to < inner.to ||
          outer.to - outer.from == inner.to - inner.from || outer.joined.reading.best < sure ||
          outer.joined.reading.best < inner.joined.reading.best - kJoinGain) {
        continue;
      }
      bool alone = true;
      for (const Join& other : joins) {
        if (&other == &outer || overlaps(other, inner.from, inner.to)) continue;
        alone = alone && !overlaps(other, outer.from, inner.from) &&
                !overlaps(other, inner.to, outer.to);
      }
      if (alone) return &outer;
    }
    return nullptr;
  };
  std::vector<const Join*> joinAt(cuts.size(), nullptr);
  const auto isFree = [&](const Join& join) {
    bool free = true;
    for (std::size_t i = join.from; i < join.to; ++i) free = free && joinAt[i] == nullptr;
    return free;
  };
  for (const Join& join : joins) {
    if (!isFree(join)) continue;
    const Join* outer = outerOf(join);
    const Join& placed = outer != nullptr && isFree(*outer) ? *outer : join;
    for (std::size_t i = placed.from; i < placed.to; ++i) joinAt[i] = &placed;
  }
  std::vector<GlyphCut> joinedCuts;
  std::vector<CutReading> joinedReadings;
  for (std::size_t i = 0; i < cuts.size();) {
    if (joinAt[i] == nullptr) {
      joinedCuts.push_back(std::move(cuts[i]));
      joinedReadings.push_back(i < readings.size() ? readings[i] : CutReading());
      ++i;
      continue;
    }
    joinedCuts.push_back(joinAt[i]->joined.cut);
    joinedReadings.push_back(joinAt[i]->joined.reading);
    i = joinAt[i]->to;
  }
  cuts = std::move(joinedCuts);
  readings = std::move(joinedReadings);
}

namespace {

// Which joins of `glyphs` joinSplitPieces leaves untried: those of the pieces of one of
// `unsplit` alone, and those holding a member read with confidence or as wide as a
// letter.
class SplitPieceJoins {
 public:
  SplitPieceJoins(const LayoutLine& line, const std::vector<GlyphCut>& unsplit,
                  const std::vector<ReadCut>& glyphs, double sure) {
    for (const GlyphCut& cut : unsplit) {
      std::vector<int> parts = cut.parts;
      std::sort(parts.begin(), parts.end());
      unsplitParts_.push_back(std::move(parts));
    }
    std::sort(unsplitParts_.begin(), unsplitParts_.end());
    const double x = std::max(1, line.xHeight);
    for (const ReadCut& glyph : glyphs) {
      const Box& box = glyph.cut.box;
      if (glyph.reading.best >= sure || box.width() > kWidestSplitPiece * x) {
        kept_.push_back(box);
      }
    }
  }

  bool refused(const GlyphCut& joined) const {
    std::vector<int> parts = joined.parts;
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    if (std::binary_search(unsplitParts_.begin(), unsplitParts_.end(), parts)) return true;
    return std::any_of(kept_.begin(), kept_.end(), [&joined](const Box& box) {
      return box.left >= joined.box.left && box.right <= joined.box.right;
    });
  }

 private:
  std::vector<std::vector<int>> unsplitParts_;
  std::vector<Box> kept_;  // the boxes of members that refuse a join
};

void cutsAndReadings(const std::vector<ReadCut>& glyphs, std::vector<GlyphCut>& cuts,
                     std::vector<CutReading>& readings) {
  for (const ReadCut& glyph : glyphs) {
    cuts.push_back(glyph.cut);
    readings.push_back(glyph.reading);
  }
}

}  // namespace

std::vector<GlyphCut> splitPieceJoinCandidates(const PageLayout& layout, const LayoutLine& line,
                                               const std::vector<GlyphCut>& unsplit,
                                               const std::vector<ReadCut>& glyphs, double sure) {
  if (glyphs.size() <= unsplit.size()) return {};  // nothing was split
  const SplitPieceJoins joins(line, unsplit, glyphs, sure);
  std::vector<GlyphCut> cuts;
  std::vector<CutReading> readings;
  cutsAndReadings(glyphs, cuts, readings);
  std::vector<GlyphCut> found = joinCandidates(layout, line, cuts, readings);
  found.erase(std::remove_if(found.begin(), found.end(),
                             [&joins](const GlyphCut& joined) { return joins.refused(joined); }),
              found.end());
  return found;
}

void joinSplitPieces(const PageLayout& layout, const LayoutLine& line,
                     const std::vector<GlyphCut>& unsplit, std::vector<ReadCut>& glyphs,
                     const CutReader& read, double sure) {
  if (glyphs.size() <= unsplit.size()) return;
  const SplitPieceJoins joins(line, unsplit, glyphs, sure);
  std::vector<GlyphCut> cuts;
  std::vector<CutReading> readings;
  cutsAndReadings(glyphs, cuts, readings);
  // A refused join reads as nothing, which joins nothing.
  joinBroken(layout, line, cuts, readings, [&](const GlyphCut& joined) {
    return joins.refused(joined) ? CutReading() : read(joined);
  });
  if (cuts.size() == glyphs.size()) return;
  glyphs.clear();
  for (std::size_t g = 0; g < cuts.size(); ++g) glyphs.push_back(ReadCut{cuts[g], readings[g]});
}

}  // namespace reader
}  // namespace quillmark
