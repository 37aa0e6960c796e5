#include "reader/touching_split.h"

#include <algorithm>
#include <map>

namespace quillmark {
namespace reader {

namespace {

// Wider than this many x-heights a cut is tried in pieces whatever the network says;
// between the two widths only when the network is unsure of it.
constexpr double kAlwaysTryWidth = 2.2;
constexpr double kTryWidth = 1.2;
constexpr double kSureReading = 0.8;
// A piece is at most this many x-heights wide, and a split must beat the whole by this.
constexpr double kWidestPiece = 2.6;
constexpr double kLeastGain = 0.1;
constexpr int kCandidatesPerXHeight = 4;
constexpr int kMostReads = 400;

// The ink of each column of the cut, and a column holding more than one vertical run of
// ink (the two arcs of an o) marked heavy: two glyphs touch through one thin joint.
std::vector<int> columnProfile(const PageLayout& layout, const GlyphCut& cut, int heavy) {
  const GreyImage own = cutInk(layout, cut);
  std::vector<int> profile(static_cast<std::size_t>(own.width()), 0);
  for (int x = 0; x < own.width(); ++x) {
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < own.height(); ++y) {
      const bool ink = own.at(x, y) < 128;
      profile[x] += ink;
      runs += ink && !inside;
      inside = ink;
    }
    if (runs > 1) profile[x] = std::max(profile[x], heavy);
  }
  return profile;
}

// Thin columns: local minima of the profile no heavier than two strokes, the middle of a
// flat stretch, at least `margin` columns from either side; the thinnest `most` of them.
std::vector<int> thinColumns(const std::vector<int>& profile, int stroke, int margin, int most) {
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
    if (middle >= margin && middle <= width - margin) found.push_back(middle);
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

std::vector<ReadCut> splitTouching(const PageLayout& layout, const LayoutLine& line,
                                   const GlyphCut& cut, const CutReading& whole,
                                   const CutReader& read) {
  const std::vector<ReadCut> unsplit{ReadCut{cut, whole}};
  const double x = std::max(1, line.xHeight);
  const int width = cut.box.width();
  if (width < kTryWidth * x) return unsplit;
  if (width < kAlwaysTryWidth * x && whole.best >= kSureReading) return unsplit;

  const int margin = std::max(2, line.strokeWidth);
  const int most = kCandidatesPerXHeight * static_cast<int>(width / x + 1);
  const std::vector<int> columns = thinColumns(columnProfile(layout, cut, 2 * line.strokeWidth + 1),
                                               line.strokeWidth, margin, most);
  if (columns.empty()) return unsplit;

  std::vector<int> at{cut.box.left};
  for (int c : columns) at.push_back(cut.box.left + c);
  at.push_back(cut.box.right);
  const int last = static_cast<int>(at.size()) - 1;

  std::map<std::pair<int, int>, ReadCut> pieces;
  int reads = 0;
  auto piece = [&](int i, int j) -> const ReadCut* {
    auto found = pieces.find({i, j});
    if (found != pieces.end()) return &found->second;
    if (reads >= kMostReads) return nullptr;
    ReadCut part;
    part.cut = cut;
    part.cut.fromX = std::max(cut.fromX, at[i]);
    part.cut.toX = std::min(cut.toX, at[j]);
    part.cut.box = inkBox(layout, part.cut);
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
  };
  std::vector<Step> best(at.size());
  best[0].least = 2.0;
  for (int j = 1; j <= last; ++j) {
    for (int i = j - 1; i >= 0; --i) {
      const int span = at[j] - at[i];
      if (span > kWidestPiece * x) break;
      if (best[i].least < 0 || (i == 0 && j == last)) continue;
      const ReadCut* part = piece(i, j);
      if (part == nullptr) continue;
      const double least = std::min(best[i].least, part->reading.best);
      const int count = best[i].pieces + 1;
      if (least > best[j].least || (least == best[j].least && count < best[j].pieces)) {
        best[j] = Step{least, count, i};
      }
    }
  }
  if (best[last].from < 0 || best[last].least < whole.best + kLeastGain) return unsplit;
  std::vector<ReadCut> chosen;
  for (int j = last; j > 0; j = best[j].from) chosen.push_back(pieces.at({best[j].from, j}));
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace reader
}  // namespace quillmark
