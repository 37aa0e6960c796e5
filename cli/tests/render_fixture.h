// Pages drawn by the text renderer for the tests, and the fonts they use.
#ifndef QUILLMARK_CLI_TESTS_RENDER_FIXTURE_H_
#define QUILLMARK_CLI_TESTS_RENDER_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/text_renderer.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

inline std::string fontPath(const std::string& file) {
  return std::string(QUILLMARK_FONT_DIR) + "/" + file;
}

inline const std::vector<std::string>& defaultFonts() {
  static const std::vector<std::string> fonts = {"DejaVuSansMono.ttf", "DejaVuSans.ttf",
                                                 "DejaVuSerif.ttf"};
  return fonts;
}

// Renders `lines` and makes the page an image; fails the test when either step fails.
inline void renderToImage(const std::string& font, int pixelSize,
                          const std::vector<std::string>& lines, CImage& image,
                          RenderLayout layout = RenderLayout()) {
  TextRenderer renderer;
  InkPage page;
  std::string error;
  ASSERT_TRUE(renderer.open(fontPath(font), pixelSize, error)) << error;
  ASSERT_TRUE(renderer.render(lines, layout, page, error)) << error;
  ASSERT_TRUE(inkPageToImage(page, image));
}

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TESTS_RENDER_FIXTURE_H_
