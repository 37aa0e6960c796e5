#include "reader/touching_split.h"

#include <algorithm>
#include <map>

namespace quillmark {
namespace reader {

namespace {

// A piece is at most this many x-heights wide, and a split must beat the whole by this.
constexpr double kWidestPiece = 2.6;
constexpr double kLeastGain = 0.1;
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
constexpr int kMostReads = 400;

// Pieces of one glyph broken apart: at most so many, together no wider than this, and
// the join must beat its least-confident member by this and read at least so well.
constexpr std::size_t kMostBroken = 3;
constexpr double kWidestJoin = 2.0;
constexpr double kJoinGain = 0.1;
constexpr double kLeastJoinReading = 0.5;

struct Column {
  int ink = 0;
  int runs = 0;  // vertical runs of ink: two in the middle of an o
};

std::vector<Column> columnProfile(const PageLayout& layout, const GlyphCut& cut) {
  const GreyImage own = cutInk(layout, cut);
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
    const bool ends =
        end - x + 1 >= kLongFlat && profile[x] > 0 && (oneStroke[x] || profile[x] <= stroke);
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
  bool throughTwoStrokes = false;
};

// False when the cut stays whole without a piece read.
bool planSplit(const PageLayout& layout, const LayoutLine& line, const GlyphCut& cut,
               const CutReading& whole, const SplitRules& rules, SplitPlan& plan) {
  const double x = std::max(1, line.xHeight);
  const int width = cut.box.width();
  if (width < rules.tryWidth * x) return false;
  if (width < rules.alwaysTryWidth * x && whole.best >= rules.sureReading) return false;

  // A column of two strokes is a candidate only when the network doubts the whole; of
  // more strokes, never.
  plan.throughTwoStrokes = rules.twoStrokeCuts && whole.best < rules.sureReading;
  const std::vector<Column> profile = columnProfile(layout, cut);
  std::vector<int> ink;
  std::vector<bool> oneStroke;
  for (const Column& column : profile) {
    const bool heavy = column.runs > (plan.throughTwoStrokes ? 2 : 1);
    ink.push_back(heavy ? std::max(column.ink, 2 * line.strokeWidth + 1) : column.ink);
    oneStroke.push_back(column.runs == 1);
  }
  const int margin = std::max(2, line.strokeWidth);
  const int most = kCandidatesPerXHeight * static_cast<int>(width / x + 1);
  const std::vector<int> columns = thinColumns(ink, oneStroke, line.strokeWidth, margin, most);
  if (columns.empty()) return false;

  plan.at.assign(1, cut.box.left);
  plan.twoStroke.assign(1, false);
  for (int c : columns) {
    plan.at.push_back(cut.box.left + c);
    plan.twoStroke.push_back(profile[static_cast<std::size_t>(c)].runs > 1);
  }
  plan.at.push_back(cut.box.right);
  plan.twoStroke.push_back(false);
  return true;
}

// The piece of `cut` between positions i and j of the plan; its box empty without ink.
GlyphCut pieceOf(const PageLayout& layout, const GlyphCut& cut, const SplitPlan& plan, int i,
                 int j) {
  GlyphCut piece = cut;
  piece.fromX = std::max(cut.fromX, plan.at[static_cast<std::size_t>(i)]);
  piece.toX = std::min(cut.toX, plan.at[static_cast<std::size_t>(j)]);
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
  SplitPlan plan;
  if (!planSplit(layout, line, cut, whole, rules, plan)) return found;
  const double x = std::max(1, line.xHeight);
  const int last = static_cast<int>(plan.at.size()) - 1;
  // The search's order, every position taken as reachable.
  for (int j = 1; j <= last; ++j) {
    if (plan.twoStroke[j] && !plan.throughTwoStrokes) continue;
    for (int i = j - 1; i >= 0; --i) {
      if (plan.at[j] - plan.at[i] > kWidestPiece * x) break;
      if (i == 0 && j == last) continue;
      GlyphCut piece = pieceOf(layout, cut, plan, i, j);
      if (piece.box.empty()) continue;
      found.push_back(std::move(piece));
      if (static_cast<int>(found.size()) >= kMostReads) return found;
    }
  }
  return found;
}

std::vector<GlyphCut> markedSplitCandidates(const PageLayout& layout, const LayoutLine& line,
                                            const GlyphCut& cut, const CutReading& whole,
                                            const SplitRules& rules) {
  return splitCandidates(layout, line, cut, whole, markedRules(rules));
}

std::vector<ReadCut> splitTouching(const PageLayout& layout, const LayoutLine& line,
                                   const GlyphCut& cut, const CutReading& whole,
                                   const CutReader& read, const SplitRules& rules) {
  const std::vector<ReadCut> unsplit{ReadCut{cut, whole}};
  SplitPlan plan;
  if (!planSplit(layout, line, cut, whole, rules, plan)) return unsplit;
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
  if (best[last].from < 0 || best[last].least < whole.best + kLeastGain) return unsplit;
  std::vector<ReadCut> chosen;
  for (int j = last; j > 0; j = best[j].from) chosen.push_back(pieces.at({best[j].from, j}));
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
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

// Calls `tryJoin(from, to, joined)` for each run of neighbours [from, to) of `cuts` that
// joinBroken reads as one glyph, in its order.
void forEachJoin(
    const PageLayout& layout, const LayoutLine& line, const std::vector<GlyphCut>& cuts,
    const std::vector<CutReading>& readings, int opened,
    const std::function<void(std::size_t, std::size_t, const GlyphCut&, double)>& tryJoin) {
  const double x = std::max(1, line.xHeight);
  // Every reading is below this when pieces read with confidence are tried as well.
  const double sure = opened > 1 ? 2.0 : generalSplitRules().sureReading;
  const int apart = std::max(0, opened - 1);
  for (std::size_t i = 0; i + 1 < cuts.size() && i < readings.size(); ++i) {
    GlyphCut joined = cuts[i];
    double least = readings[i].best;
    for (std::size_t j = i + 1; j < cuts.size() && j < readings.size() && j - i < kMostBroken;
         ++j) {
      const GlyphCut& next = cuts[j];
      // Pieces of one glyph leave no blank column between them (but where gaps were cut).
      if (next.box.left > joined.box.right + apart) break;
      joined.parts.insert(joined.parts.end(), next.parts.begin(), next.parts.end());
      joined.stacked.insert(joined.stacked.end(), next.stacked.begin(), next.stacked.end());
      joined.fromX = std::min(joined.fromX, next.fromX);
      joined.toX = std::max(joined.toX, next.toX);
      joined.box = inkBox(layout, joined);
      if (joined.box.width() > kWidestJoin * x) break;
      least = std::min(least, readings[j].best);
      if (least >= sure) continue;
      tryJoin(i, j + 1, joined, least);
    }
  }
}

}  // namespace

std::vector<GlyphCut> joinCandidates(const PageLayout& layout, const LayoutLine& line,
                                     const std::vector<GlyphCut>& cuts,
                                     const std::vector<CutReading>& readings, int opened) {
  std::vector<GlyphCut> found;
  forEachJoin(
      layout, line, cuts, readings, opened,
      [&](std::size_t, std::size_t, const GlyphCut& joined, double) { found.push_back(joined); });
  return found;
}

void joinBroken(const PageLayout& layout, const LayoutLine& line, std::vector<GlyphCut>& cuts,
                std::vector<CutReading>& readings, const CutReader& read, int opened) {
  struct Join {
    std::size_t from = 0;
    std::size_t to = 0;  // the members are [from, to)
    ReadCut joined;
  };
  std::vector<Join> joins;
  forEachJoin(layout, line, cuts, readings, opened,
              [&](std::size_t from, std::size_t to, const GlyphCut& joined, double least) {
                const CutReading reading = read(joined);
                if (reading.best >= kLeastJoinReading && reading.best >= least + kJoinGain) {
                  joins.push_back(Join{from, to, ReadCut{joined, reading}});
                }
              });
  if (joins.empty()) return;
  // The best-read joins first; a cut belongs to one join at most.
  std::stable_sort(joins.begin(), joins.end(), [](const Join& a, const Join& b) {
    return a.joined.reading.best > b.joined.reading.best;
  });
  std::vector<const Join*> joinAt(cuts.size(), nullptr);
  for (const Join& join : joins) {
    bool free = true;
    for (std::size_t i = join.from; i < join.to; ++i) free = free && joinAt[i] == nullptr;
    if (!free) continue;
    for (std::size_t i = join.from; i < join.to; ++i) joinAt[i] = &join;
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

}  // namespace reader
}  // namespace quillmark
