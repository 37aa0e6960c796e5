// Touching and broken glyphs, settled by the network's confidence.
//
// splitTouching: a cut wider than a plausible single glyph, or one the network reads
// without confidence, is tried in pieces cut at thin columns of its ink (where the column
// holds little more than a stroke, or, when the network doubts the whole, two thin
// strokes: the bar and the foot of t where it touches h). Of all ways to cut it, the one
// whose least-confident piece reads best wins, and it replaces the whole only when that
// piece reads better than the whole did by a margin (a larger one for a cut through two
// strokes, which is also how a ring is cut). The search is bounded: a limited number of
// candidate columns per x-height of width and of pieces read, so a long merged word stays
// fast. On a page of small text read enlarged, binarising runs letters a pixel apart
// together through the light grey between them and their ink columns there are as heavy
// as a stroke: where no such cut splits a cut, its columns are tried again weighed by
// their grey (SplitRules::grey), where that join is thin. Text at its own size may touch
// through the grey of antialiased edges alone (tightly set serif type): there the grey's
// columns are tried beside the ink's wherever those leave a doubtful piece
// (SplitRules::greyBeside), and win only by a margin.
//
// splitMarked: a cut with a mark stacked on it that reads as a glyph without one (li read
// as h, ai as m) is tried in pieces with the mark, and splits when the piece under the
// mark reads as a glyph that has one.
//
// joinBroken: neighbouring cuts whose columns touch or overlap, one of them read without
// confidence, are tried as one glyph (binarisation loses the hairline shoulders of a thin
// m and leaves three bars); the join is kept when it reads better than its least-confident
// member by a margin.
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
  int secondIndex = -1;  // the class of `second`; -1 when there is none
};

struct ReadCut {
  GlyphCut cut;
  CutReading reading;
};

using CutReader = std::function<CutReading(const GlyphCut&)>;

// When a cut is tried in pieces. Widths are in x-heights of the cut's line, readings are
// the network's best output.
struct SplitRules {
  double tryWidth = 0.6;        // narrower cuts stay whole
  double alwaysTryWidth = 2.2;  // between the two only when read below sureReading
  double sureReading = 0.8;
  bool twoStrokeCuts = true;  // may cut at columns of two thin strokes when unsure
  // The page's grey levels (paper 255), when it is small text read enlarged: where no cut
  // at the ink's thin columns splits a cut, it is tried at the thin columns of its ink
  // weighed by its darkness. Not owned; null: the ink's columns alone.
  const GreyImage* grey = nullptr;
  // With `grey`: its columns are tried beside the ink's (and their bent cuts) wherever
  // those leave a piece read below sureReading, not only where they split nothing; the
  // grey's split is kept when its least piece reads better by a margin.
  bool greyBeside = false;
};

// The rules for a network of the general model (geometry among its inputs: a piece keeps
// its size) and for a classic one (16 x 16 of any glyph: a stroke of an n reads as a
// confident l, so only wider cuts are tried).
SplitRules generalSplitRules();
SplitRules classicSplitRules();

// `whole` is the reading of `cut` itself. Returns the pieces left to right (just the cut
// when it stays whole).
std::vector<ReadCut> splitTouching(const PageLayout& layout, const LayoutLine& line,
                                   const GlyphCut& cut, const CutReading& whole,
                                   const CutReader& read, const SplitRules& rules = SplitRules());

// `cut` has marks stacked on a letter (GlyphCut::stacked) and reads as a glyph without
// one (an l touching a dotted i reads as h); `bare` is the reading of it without its
// marks. Tried in pieces with its marks, it splits when a piece holding a mark reads as a
// glyph that has one (`takesMark`) and the pieces' least reading is about as good as the
// bare cut's. Returns the pieces, or nothing when the cut does not split so.
std::vector<ReadCut> splitMarked(const PageLayout& layout, const LayoutLine& line,
                                 const GlyphCut& cut, const CutReading& whole,
                                 const CutReading& bare, const CutReader& read,
                                 const SplitRules& rules,
                                 const std::function<bool(int classIndex)>& takesMark);

// The pieces splitTouching (and splitMarked) may read for `cut`, in the order it reads
// them, every one as long as the search's bound allows: for reading them all at once
// before the search, which then finds them read (its CutReader looks them up).
std::vector<GlyphCut> splitCandidates(const PageLayout& layout, const LayoutLine& line,
                                      const GlyphCut& cut, const CutReading& whole,
                                      const SplitRules& rules = SplitRules());
std::vector<GlyphCut> markedSplitCandidates(const PageLayout& layout, const LayoutLine& line,
                                            const GlyphCut& cut, const CutReading& whole,
                                            const SplitRules& rules);

// `cuts` are a line's glyphs left to right and `readings` theirs, one each; on return
// both hold the glyphs with the broken ones joined (readings of the joins read by `read`).
// `opened`: `line` is small text read enlarged, its thin gaps cut open (preparePage),
// where a hairline arch may have been cut as a gap (h as l and \): neighbours read with
// confidence are tried too, and pieces up to `opened` - 1 blank columns apart.
void joinBroken(const PageLayout& layout, const LayoutLine& line, std::vector<GlyphCut>& cuts,
                std::vector<CutReading>& readings, const CutReader& read, int opened = 0);
// The joins joinBroken reads for these cuts and readings, in its order.
std::vector<GlyphCut> joinCandidates(const PageLayout& layout, const LayoutLine& line,
                                     const std::vector<GlyphCut>& cuts,
                                     const std::vector<CutReading>& readings, int opened = 0);

// After splitTouching: `unsplit` are the line's cuts it was given, `glyphs` the pieces it
// left, left to right. A glyph broken by binarisation (the hairline arches of a serif m)
// and touching its neighbour has a part inside the neighbour's cut until that is split:
// its pieces are joined as joinBroken joins them (at the page's own size), but only
// across cuts (the pieces of one cut alone would undo its split, which the search has
// weighed) and only of members doubted (below `sure`) and narrower than a letter (an n
// beside an r's piece stays an n: rn, not m).
void joinSplitPieces(const PageLayout& layout, const LayoutLine& line,
                     const std::vector<GlyphCut>& unsplit, std::vector<ReadCut>& glyphs,
                     const CutReader& read, double sure);
// The joins joinSplitPieces reads for these pieces, in its order.
std::vector<GlyphCut> splitPieceJoinCandidates(const PageLayout& layout, const LayoutLine& line,
                                               const std::vector<GlyphCut>& unsplit,
                                               const std::vector<ReadCut>& glyphs, double sure);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_TOUCHING_SPLIT_H_
