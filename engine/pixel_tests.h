// How the engine judges a pixel. Both tests work on s = R + G + B and are written in
// double precision exactly as the network was trained with, so their thresholds differ
// by one: s = 383 is ink for segmentation yet light for the encoder.
#ifndef QUILLMARK_ENGINE_PIXEL_TESTS_H_
#define QUILLMARK_ENGINE_PIXEL_TESTS_H_

#include <cstdint>

#include "image/cimage.h"

namespace quillmark {

inline int channelSum(ColorRef color) {
  return static_cast<int>((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF));
}

// The same of a pixel as CImage::GetRow holds it: R, G, B.
inline int channelSum(const std::uint8_t* rgb) {
  return rgb[0] + rgb[1] + rgb[2];
}

// Brightness 0..255 of channel sum s: s div 3.
inline int brightnessOfSum(int s) {
  return static_cast<int>(s * 0.3333333333333333);
}

// Ink for segmentation: brightness below 128, that is s < 384.
inline bool isInkSum(int s) {
  return s * 0.3333333333333333 < 128.0;
}

// Light for the encoder: mean channel above one half, that is s >= 383.
inline bool isLightForEncoderSum(int s) {
  return s * 0.3333333333333333 * 0.00392156862745098 > 0.5;
}

inline int brightness(ColorRef color) {
  return brightnessOfSum(channelSum(color));
}

inline bool isInk(ColorRef color) {
  return isInkSum(channelSum(color));
}

inline bool isLightForEncoder(ColorRef color) {
  return isLightForEncoderSum(channelSum(color));
}

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_PIXEL_TESTS_H_
