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

// The line end of the text files the engine writes: they are opened in text mode, so
// Windows writes CR LF.
#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

// `text` with every "\n" written as the platform's line end.
inline std::string withLineEnds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += kLineEnd;
    else
      out += c;
  }
  return out;
}

// The lines of a text file's bytes, split at the platform's line end only.
inline std::vector<std::string> splitLines(const std::string& text) {
  const std::string end = kLineEnd;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(end, start)) != std::string::npos;
       start = found + end.size())
    lines.push_back(text.substr(start, found - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_TESTS_TEST_SUPPORT_H_
