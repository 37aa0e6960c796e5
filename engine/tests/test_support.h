// Shared helpers of the engine tests: temporary folders, drawn images, file reading.
#ifndef QUILLMARK_ENGINE_TESTS_TEST_SUPPORT_H_
#define QUILLMARK_ENGINE_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/cimage.h"
#include "tests/support/temp_folder.h"

namespace quillmark {
namespace testing_support {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;

inline void fillImage(CImage& image, int width, int height, ColorRef color) {
  ASSERT_TRUE(image.Create(width, height, 24));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixel(x, y, color);
}

// Sets the pixels of a rectangle: columns x0..x1-1, rows y0..y1-1.
inline void fillRect(CImage& image, int x0, int y0, int x1, int y1, ColorRef color) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image.SetPixel(x, y, color);
}

// Draws a pattern of '#' (black) and anything else (left alone) with its top-left at (x, y).
inline void drawPattern(CImage& image, int x, int y, const std::vector<std::string>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#')
        image.SetPixel(x + static_cast<int>(c), y + static_cast<int>(r), kBlack);
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_TESTS_TEST_SUPPORT_H_
