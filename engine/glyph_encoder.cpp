/*
 * Thresholds each pixel's channel sum, reading three bytes per pixel, so pixel (x, y) becomes
 * input y * width + x: (2, 1) in a 16-wide image is input 18.
 */
#include "engine/glyph_encoder.h"

#include "engine/pixel_tests.h"

namespace quillmark {

vadov::Vector GlyphEncoder(const CImage& image) {
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  vadov::Vector inputs;
  inputs.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = image.GetRow(y);
    for (int x = 0; x < width; ++x) {
      inputs.push_back(isLightForEncoderSum(channelSum(row + 3 * x)) ? 1.0 : 0.0);
    }
  }
  return inputs;
}

}  // namespace quillmark
