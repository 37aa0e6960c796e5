// How the engine judges a pixel. Both tests work on s = R + G + B and are written in
// double precision exactly as the network was trained with, so their thresholds differ
// by one: s = 383 is ink for segmentation yet light for the encoder.
#ifndef QUILLMARK_ENGINE_PIXEL_TESTS_H_
#define QUILLMARK_ENGINE_PIXEL_TESTS_H_

#include "image/cimage.h"

namespace quillmark {

inline int channelSum(ColorRef color) {
  return static_cast<int>((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF));
}

// Brightness 0..255: s div 3.
inline int brightness(ColorRef color) {
  return static_cast<int>(channelSum(color) * 0.3333333333333333);
}

// Ink for segmentation: brightness below 128, that is s < 384.
inline bool isInk(ColorRef color) {
  return channelSum(color) * 0.3333333333333333 < 128.0;
}

// Light for the encoder: mean channel above one half, that is s >= 383.
inline bool isLightForEncoder(ColorRef color) {
  return channelSum(color) * 0.3333333333333333 * 0.00392156862745098 > 0.5;
}

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_PIXEL_TESTS_H_
