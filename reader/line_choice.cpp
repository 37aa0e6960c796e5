#include "reader/line_choice.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace quillmark {
namespace reader {

namespace {

bool sameLine(const Box& a, const Box& b) {
  const int across = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return 2 * across > std::min(a.width(), b.width()) && 2 * down > std::min(a.height(), b.height());
}

bool linesPair(const PageResult& first, const PageResult& second) {
  if (first.lines.size() != second.lines.size()) return false;
  for (std::size_t l = 0; l < first.lines.size(); ++l) {
    if (!sameLine(first.lines[l].box, second.lines[l].box)) return false;
  }
  return true;
}

bool sameColumns(const Box& a, const Box& b) {
  const int across = std::min(a.right, b.right) - std::max(a.left, b.left);
  return 2 * across > std::min(a.width(), b.width());
}

// A line's glyphs across its words, with the word each is in.
struct Placed {
  const Glyph* glyph;
  int word;
};

std::vector<Placed> placed(const Line& line) {
  std::vector<Placed> all;
  for (std::size_t w = 0; w < line.words.size(); ++w) {
    for (const Glyph& glyph : line.words[w].glyphs) all.push_back({&glyph, static_cast<int>(w)});
  }
  return all;
}

int root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// One line of `first` with the glyphs `second` reads much better put in; `from` receives
// each glyph's source.
Line betterGlyphs(const Line& first, const Line& second, std::vector<GlyphSource>& from) {
  const std::vector<Placed> a = placed(first), b = placed(second);
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  // Glyphs of either reading overlapping one of the other's, gathered into runs.
  std::vector<int> parent(static_cast<std::size_t>(n + m));
  std::iota(parent.begin(), parent.end(), 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      if (sameColumns(a[i].glyph->box, b[j].glyph->box))
        parent[root(parent, i)] = root(parent, n + j);
    }
  }
  // Which of b replace which of a: replacedBy[i] is the first of b's glyphs taking the place
  // of a[i] where a[i] opens a replaced run, -2 where a[i] is dropped as part of one.
  std::vector<int> replacedBy(static_cast<std::size_t>(n), -1);
  std::vector<int> runEnd(static_cast<std::size_t>(n), -1);
  std::vector<bool> seen(static_cast<std::size_t>(n + m), false);
  for (int i = 0; i < n; ++i) {
    const int r = root(parent, i);
    if (seen[r]) continue;
    seen[r] = true;
    std::vector<int> ai, bj;
    for (int k = 0; k < n; ++k) {
      if (root(parent, k) == r) ai.push_back(k);
    }
    for (int k = 0; k < m; ++k) {
      if (root(parent, n + k) == r) bj.push_back(k);
    }
    if (bj.empty() || bj.size() > ai.size()) continue;
    // The first's glyphs one after another in one word; the second's one after another.
    if (ai.back() - ai.front() + 1 != static_cast<int>(ai.size())) continue;
    if (bj.back() - bj.front() + 1 != static_cast<int>(bj.size())) continue;
    if (a[ai.front()].word != a[ai.back()].word) continue;
    double leastA = 1.0, leastB = 1.0;
    for (int k : ai) leastA = std::min(leastA, a[k].glyph->confidence);
    for (int k : bj) leastB = std::min(leastB, b[k].glyph->confidence);
    if (leastB <= leastA + kWholeGlyphMargin) continue;
    replacedBy[ai.front()] = bj.front();
    runEnd[ai.front()] = bj.back();
    for (std::size_t k = 1; k < ai.size(); ++k) replacedBy[ai[k]] = -2;
  }
  Line line = first;
  for (Word& word : line.words) word.glyphs.clear();
  from.clear();
  for (int i = 0; i < n; ++i) {
    std::vector<Glyph>& glyphs = line.words[a[i].word].glyphs;
    if (replacedBy[i] == -2) continue;
    if (replacedBy[i] < 0) {
      glyphs.push_back(*a[i].glyph);
      from.push_back({false, i});
      continue;
    }
    for (int j = replacedBy[i]; j <= runEnd[i]; ++j) {
      glyphs.push_back(*b[j].glyph);
      from.push_back({true, j});
    }
  }
  return line;
}

}  // namespace

PageResult moreConfidentGlyphs(const PageResult& first, const PageResult& second,
                               std::vector<std::vector<GlyphSource>>* sources) {
  PageResult result = first;
  std::vector<std::vector<GlyphSource>> from(first.lines.size());
  const bool pair = linesPair(first, second);
  for (std::size_t l = 0; l < first.lines.size(); ++l) {
    if (pair) {
      result.lines[l] = betterGlyphs(first.lines[l], second.lines[l], from[l]);
    } else {
      const int count = static_cast<int>(placed(first.lines[l]).size());
      for (int g = 0; g < count; ++g) from[l].push_back({false, g});
    }
  }
  settleBoxes(result);
  if (sources != nullptr) *sources = std::move(from);
  return result;
}

}  // namespace reader
}  // namespace quillmark
