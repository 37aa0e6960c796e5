#include "engine/glyph_scaler.h"

namespace quillmark {

bool scaleGlyph(const CImage& page, const GlyphBox& box, CImage& glyph) {
  if (!glyph.Create(kGlyphSize, kGlyphSize, 24)) return false;
  ImageDC* dc = glyph.GetDC();
  // The destination is 15 x 15, not 16 x 16: the network was trained on glyphs so made.
  const bool copied = page.StretchBlt(dc, 0, 0, kGlyphSize - 1, kGlyphSize - 1, box.left, box.top,
                                      box.right - box.left, box.bottom - box.top + 1, kSrcCopy);
  glyph.ReleaseDC();
  return copied;
}

}  // namespace quillmark
