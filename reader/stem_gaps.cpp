/*
 * Looks at the texts on both sides of each gap and shortens the gap in place, by one pixel even
 * when both are stems.
 */
#include "reader/stem_gaps.h"

namespace quillmark {
namespace reader {

bool isStemGlyph(const std::string& text) {
  // The size test comes first, so an empty text is turned down before text[0] is read.
  return text.size() == 1 && std::string("ilIj").find(text[0]) != std::string::npos;
}

void narrowGapsBesideStems(std::vector<int>& gaps, const std::vector<std::string>& texts,
                           int enlargement) {
  if (enlargement <= 1) return;
  // The second bound keeps texts[g + 1] in range; gaps beyond the last pair of texts stay as they
  // are.
  for (std::size_t g = 0; g < gaps.size() && g + 1 < texts.size(); ++g) {
    // There is no floor at zero: a gap of 0 becomes -1.
    if (isStemGlyph(texts[g]) || isStemGlyph(texts[g + 1])) --gaps[g];
  }
}

}  // namespace reader
}  // namespace quillmark
