// Splitting touching glyphs. A cut much wider than its line's glyphs, or one the network
// reads without confidence, is tried in pieces cut at thin columns of its ink (where the
// column holds little more than a stroke); of all ways to cut it, the one whose
// least-confident piece reads best wins, and it replaces the whole only when that piece
// reads better than the whole did. The search is bounded: a limited number of candidate
// columns per x-height of width and of pieces read, so a long merged word stays fast.
//
// Pure apart from the calls to `read`; exceptions from `read` propagate.
#ifndef QUILLMARK_READER_TOUCHING_SPLIT_H_
#define QUILLMARK_READER_TOUCHING_SPLIT_H_

#include <functional>
#include <vector>

#include "reader/page_layout.h"

namespace quillmark {
namespace reader {

// The network's reading of one cut: its best class, the best and second-best outputs.
struct CutReading {
  int classIndex = -1;
  double best = 0.0;
  double second = 0.0;
};

struct ReadCut {
  GlyphCut cut;
  CutReading reading;
};

using CutReader = std::function<CutReading(const GlyphCut&)>;

// `whole` is the reading of `cut` itself. Returns the pieces left to right (just the cut
// when it stays whole).
std::vector<ReadCut> splitTouching(const PageLayout& layout, const LayoutLine& line,
                                   const GlyphCut& cut, const CutReading& whole,
                                   const CutReader& read);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_TOUCHING_SPLIT_H_
