// Copies one glyph box of a page into a glyph image of the network's input size.
#ifndef QUILLMARK_ENGINE_GLYPH_SCALER_H_
#define QUILLMARK_ENGINE_GLYPH_SCALER_H_

#include "engine/page_segmenter.h"
#include "image/cimage.h"

namespace quillmark {

constexpr int kGlyphSize = 16;  // glyph images are 16 x 16 at 24 bits per pixel
constexpr int kGlyphInputs = kGlyphSize * kGlyphSize;  // one network input per pixel

// Makes `glyph` a new black 16 x 16 x 24 image and stretches the box (columns `left` to
// `right` - 1, rows `top` to `bottom`) onto its top-left 15 x 15 pixels, so its last
// column and row stay black. This is how recognition sees a glyph; samples harvested
// from pages are made the same way. False when the image cannot be made or the box is
// empty.
bool scaleGlyph(const CImage& page, const GlyphBox& box, CImage& glyph);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_GLYPH_SCALER_H_
