// Helpers for image tests: a temporary folder and hand-made image file bytes.
#ifndef QUILLMARK_IMAGE_TESTS_TEST_FILES_H_
#define QUILLMARK_IMAGE_TESTS_TEST_FILES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quillmark {
namespace testing_support {

inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A bottom-up BMP with a BITMAPINFOHEADER. `bits` is 24 (pixels as R,G,B byte triples,
// rows top-down) or 8 (pixels as palette indexes, palette as R,G,B triples). The header
// claims `width` x `height`; only the pixels given are written, so a short vector makes
// a truncated file.
inline std::string bmpBytes(int width, int height, int bits,
                            const std::vector<std::uint8_t>& pixels,
                            const std::vector<std::uint8_t>& palette = {}) {
  const int paletteEntries = bits == 8 ? static_cast<int>(palette.size() / 3) : 0;
  const std::int64_t rowBytes = ((std::int64_t{width} * bits + 31) / 32) * 4;
  const std::uint32_t dataOffset = 14 + 40 + 4 * paletteEntries;
  std::string s = "BM";
  put32(s, static_cast<std::uint32_t>(dataOffset + rowBytes * height));
  put32(s, 0);
  put32(s, dataOffset);
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(width));
  put32(s, static_cast<std::uint32_t>(height));
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(bits));
  put32(s, 0);
  put32(s, static_cast<std::uint32_t>(rowBytes * height));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, static_cast<std::uint32_t>(paletteEntries));
  put32(s, 0);
  for (int i = 0; i < paletteEntries; ++i) {
    s += static_cast<char>(palette[3 * i + 2]);
    s += static_cast<char>(palette[3 * i + 1]);
    s += static_cast<char>(palette[3 * i]);
    s += '\0';
  }
  const int channels = bits / 8;
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
      if (at + channels > pixels.size()) return s;  // truncated here
      if (channels == 3) {
        row += static_cast<char>(pixels[at + 2]);
        row += static_cast<char>(pixels[at + 1]);
        row += static_cast<char>(pixels[at]);
      } else {
        row += static_cast<char>(pixels[at]);
      }
    }
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    s += row;
  }
  return s;
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_TESTS_TEST_FILES_H_
