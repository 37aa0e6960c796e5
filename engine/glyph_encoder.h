// Turns an image into network inputs.
#ifndef QUILLMARK_ENGINE_GLYPH_ENCODER_H_
#define QUILLMARK_ENGINE_GLYPH_ENCODER_H_

#include "image/cimage.h"
#include "neuralnet/common.h"

namespace quillmark {

// One value per pixel, rows top-down and each row left to right: 1.0 for a light pixel
// (R + G + B >= 383), 0.0 for a dark one. An empty image gives an empty vector.
vadov::Vector GlyphEncoder(const CImage& image);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_GLYPH_ENCODER_H_
