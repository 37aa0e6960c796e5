/*
 * Turns a segmented page into text, one glyph at a time: each box is scaled, optionally dumped,
 * encoded, run through the network and decoded to one character. Spaces are worked out from the
 * gaps between neighbouring boxes. The segmenter must have run first, since both its lines and its
 * median width are used here.
 */
#include "engine/recognition_pass.h"

#include <cstdio>

#include "engine/decode_output.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"

namespace quillmark {

std::string glyphDumpName(const std::string& dumpPrefix, int lineIndex, int glyphIndex) {
  // Two ints of up to 11 characters, "of", ".bmp" and the terminator need at most 29 bytes.
  char suffix[32];
  std::snprintf(suffix, sizeof(suffix), "%dof%d.bmp", lineIndex, glyphIndex);
  return dumpPrefix + suffix;
}

int spacesForGap(int gap, int medianWidth) {
  if (medianWidth <= 0 || gap <= medianWidth) return 0;
  // With a median of 6, gaps of 7 to 12 give one space and 13 to 18 give two.
  return (gap - 1) / medianWidth;
}

void recognizeSegmentedPage(const PageSegmenter& segmenter, vadov::Network& network,
                            std::ostream& out, const std::string& dumpPrefix) {
  if (segmenter.image == nullptr) return;
  const CImage& page = *segmenter.image;
  const std::vector<TextLine> lines = segmenter.getLines();
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::vector<GlyphBox>& boxes = lines[l].boxes;
    std::string text;
    for (std::size_t g = 0; g < boxes.size(); ++g) {
      CImage glyph;
      scaleGlyph(page, boxes[g], glyph);
      if (!dumpPrefix.empty()) {
        glyph.Save(glyphDumpName(dumpPrefix, static_cast<int>(l), static_cast<int>(g)).c_str());
      }
      const char c = DecodeOutput(network.getOutput(GlyphEncoder(glyph)));
      if (g > 0) {
        text.append(spacesForGap(boxes[g].left - boxes[g - 1].right, segmenter.medianWidth), ' ');
      }
      text += c;
    }
    out << text << '\n';
    out.flush();
  }
}

void recognizePage(const CImage& page, vadov::Network& network, std::ostream& out,
                   const std::string& dumpPrefix) {
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  recognizeSegmentedPage(segmenter, network, out, dumpPrefix);
}

}  // namespace quillmark
