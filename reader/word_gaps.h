// Word gaps from a line's own spacing. The gaps between neighbouring glyphs, measured in
// x-heights (counted between -0.2 and 1.2 of them, so that no outlier makes a class of its
// own), are split in two classes (the split that best separates them, Otsu's rule);
// when the classes are far enough apart (or, in small type, narrower but with an empty
// band between them) the wide class holds the word gaps. A line whose gaps are all alike
// is either one word (narrow gaps) or widely spaced single characters (every gap wide):
// one space each. A line whose wide class holds only gaps wider than any space (a table's
// row: its columns, three x-heights apart or more) has its other gaps split as a line
// that does not split by itself; one whose wide class holds only gaps of two spaces or
// more splits its narrower class again, where single spaces stand clear of its letter
// gaps.
//
// On a page, a line whose gaps do not split by themselves (tightly set text: word gaps
// about as narrow as small type's, letter gaps spread by touching and kerned pairs) is
// split where the page's other lines split theirs, the median of their thresholds; a
// line of widely spaced characters stays so.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_WORD_GAPS_H_
#define QUILLMARK_READER_WORD_GAPS_H_

#include <string>
#include <vector>

namespace quillmark {
namespace reader {

// `gaps[i]` is the blank columns between glyph i and glyph i + 1 (negative when their
// boxes overlap); the result says for each whether it is a word gap.
std::vector<bool> wordGaps(const std::vector<int>& gaps, int xHeight);

// The same with what the line's spacing says: `settled` when its gaps split in two
// classes, at `threshold` x-heights (not a table's row); `wide` when they are all alike
// and wide.
struct LineGaps {
  std::vector<bool> words;
  bool settled = false;
  bool wide = false;
  bool fixedPitch = false;  // split by its cells
  // Settled by an empty band alone, its word gaps narrower than a space: a short line's few
  // gaps may show such a band between letter gaps by chance.
  bool narrow = false;
  // Its narrowest word gap at least kClearlyApart times its widest letter gap.
  bool clearlyApart = false;
  double threshold = 0.0;
};
// `centres2[i]`, where given, is twice the centre column of glyph i. A line of glyphs on a
// fixed pitch (a monospaced face: code, receipts) has its word gaps where a whole empty
// cell or more stands between two glyphs: the gaps beside its narrow glyphs ('i', '.',
// '(') are as wide as a proportional face's spaces.
LineGaps lineWordGaps(const std::vector<int>& gaps, int xHeight,
                      const std::vector<int>& centres2 = {});

// Whether a line's glyphs stand on a fixed pitch, as a monospaced face sets them, and
// the pitch (twice it, in columns); 0 when they do not.
int fixedPitch2(const std::vector<int>& centres2);

// A glyph as read: its text and the height of its box.
struct ReadGlyph {
  std::string text;
  int height = 0;
};

// The x-height a line's word gaps count in. A line of capitals and figures alone
// measures its x-height on them, and its word gaps are then as narrow, in x-heights, as
// letter gaps elsewhere: where its glyphs are three or more capitals and figures as tall
// as its x-height and little lower case, its gaps count in the x-height such capitals
// stand over, seven tenths of theirs. Otherwise `xHeight`.
int wordGapXHeight(int xHeight, const std::vector<ReadGlyph>& glyphs);

// The word gaps of a page's lines, `gaps[l]`, `xHeights[l]` and `centres2[l]` (none where
// missing) those of line l.
std::vector<std::vector<bool>> pageWordGaps(const std::vector<std::vector<int>>& gaps,
                                            const std::vector<int>& xHeights,
                                            const std::vector<std::vector<int>>& centres2 = {});

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_WORD_GAPS_H_
