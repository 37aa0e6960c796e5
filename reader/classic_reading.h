// The classic pass (profile segmentation, 16 x 16 glyphs, the 80-class table) read into a
// PageResult, for callers that want its boxes and confidences, together with the exact text
// the classic pass writes for the page.
//
// Glyph boxes are the segmenter's; words split where the classic pass puts spaces. A
// glyph's confidence is the network's output for the class it was read as (0 for '~'),
// clamped to [0, 1]; its margin is that output minus the best other output, clamped to
// [0, 1]. Lines carry no baseline or x-height (0).
//
// Nothing here keeps state: readClassicPage may run on many threads at once if `evaluate`
// may. It throws what `evaluate` throws, and std::bad_alloc.
#ifndef QUILLMARK_READER_CLASSIC_READING_H_
#define QUILLMARK_READER_CLASSIC_READING_H_

#include <functional>
#include <string>
#include <vector>

#include "engine/page_segmenter.h"
#include "image/cimage.h"
#include "reader/page_result.h"

namespace quillmark {
namespace reader {

struct ClassicReading {
  PageResult page;
  std::string text;  // byte for byte what the classic pass writes, "\n" after each line
};

// Evaluates `rows` glyphs of 256 inputs each (one after the other) into `rows` rows of
// `outputCount` outputs.
using RowEvaluator = std::function<void(const double* inputs, int rows, double* outputs)>;

// Called with every scaled 16 x 16 glyph image before it is evaluated (line and glyph
// counted from 0), for dumps.
using GlyphSink = std::function<void(int line, int glyph, const CImage& image)>;

// Segments `page` and reads every glyph through one call of `evaluate`. `outputCount`
// is the network's output count (outputs past the first 80 are ignored).
ClassicReading readClassicPage(const CImage& page, int outputCount, const RowEvaluator& evaluate,
                               const GlyphSink& onGlyph = GlyphSink());

// readClassicPage in two halves, so a page can be cut and encoded before the network is
// there: first the page segmented and every glyph encoded, rows of 256 inputs in reading
// order...
struct ClassicGlyphs {
  int width = 0;  // the page's
  int height = 0;
  std::vector<TextLine> lines;
  int medianWidth = 0;
  std::vector<double> inputs;
  int rows = 0;
};
ClassicGlyphs encodeClassicPage(const CImage& page, const GlyphSink& onGlyph = GlyphSink());

// encodeClassicPage in steps, so that the lines can be encoded on several threads: the
// page segmented, with `inputs` sized for every glyph (zeros so far) ...
ClassicGlyphs segmentClassicPage(const CImage& page);
// ... and the rows of the glyphs of lines [firstLine, lastLine) filled in. Calls on runs
// of lines that do not overlap may run at once on one ClassicGlyphs.
void encodeClassicLines(const CImage& page, std::size_t firstLine, std::size_t lastLine,
                        ClassicGlyphs& glyphs, const GlyphSink& onGlyph = GlyphSink());

// ... then the network's outputs for those rows (rows x outputCount) read as the page.
ClassicReading readClassicGlyphs(const ClassicGlyphs& glyphs, const double* outputs,
                                 int outputCount);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_CLASSIC_READING_H_
