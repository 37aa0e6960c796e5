// The recognition pass: a loaded page and a network in, text out.
#ifndef QUILLMARK_ENGINE_RECOGNITION_PASS_H_
#define QUILLMARK_ENGINE_RECOGNITION_PASS_H_

#include <ostream>
#include <string>

#include "engine/page_segmenter.h"
#include "image/cimage.h"
#include "neuralnet/network.h"

namespace quillmark {

// Bounded name of the dump file of glyph `glyphIndex` of line `lineIndex`:
// dumpPrefix + "<line>of<glyph>.bmp".
std::string glyphDumpName(const std::string& dumpPrefix, int lineIndex, int glyphIndex);

// Spaces the pass puts between two glyph boxes `gap` blank columns apart: one per median
// width beyond the first, (gap - 1) div medianWidth once gap exceeds it; 0 otherwise.
int spacesForGap(int gap, int medianWidth);

// Recognises every glyph of the segmented page with `network` (256 inputs, at least 80
// outputs) and writes one text line per page line to `out`, flushing after each. Spaces
// go where the gap between two boxes exceeds the median glyph width: (gap - 1) div
// median of them. With a non-empty `dumpPrefix` every scaled glyph is also saved under
// glyphDumpName (failures ignored). Library failures (vadov::Exception) propagate; the
// lines finished before stay written.
void recognizeSegmentedPage(const PageSegmenter& segmenter, vadov::Network& network,
                            std::ostream& out, const std::string& dumpPrefix);

// Segments `page` and recognises it as above.
void recognizePage(const CImage& page, vadov::Network& network, std::ostream& out,
                   const std::string& dumpPrefix);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_RECOGNITION_PASS_H_
