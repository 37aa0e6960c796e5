// Gaps beside a lone stem in small type. A stem letter (i, l, I, j) stands in a cell much
// wider than its ink, so the blank either side of it is wider than between other letters;
// at 10 to 12 px per em that is most of a pixel, and a word gap is two or three: the
// letter gaps beside a stem reach the word gaps (`smiled` read `smi led`). On a page read
// enlarged such a gap counts a pixel of the enlarged page narrower.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_STEM_GAPS_H_
#define QUILLMARK_READER_STEM_GAPS_H_

#include <string>
#include <vector>

namespace quillmark {
namespace reader {

// Whether `text`, a glyph as read, is a lone stem letter.
bool isStemGlyph(const std::string& text);

// `gaps[i]` lies between glyphs i and i + 1 of `texts` (one more text than gaps); on a page
// read `enlargement` times enlarged, each gap beside a stem letter loses a pixel. Gaps of a
// page read at its own size are left as they are.
void narrowGapsBesideStems(std::vector<int>& gaps, const std::vector<std::string>& texts,
                           int enlargement);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_STEM_GAPS_H_
