// Draws lines of text with FreeType the way the segmenter wants to see them: every glyph
// rendered on its own, blank columns between glyphs, blank rows between lines, wide
// gaps for spaces and a blank margin around the page.
#ifndef QUILLMARK_CLI_TEXT_RENDERER_H_
#define QUILLMARK_CLI_TEXT_RENDERER_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/ink_page.h"

namespace quillmark {
namespace cli {

struct RenderLayout {
  // Each value <= 0 picks a default from the pixel size.
  int glyphGap = 0;  // least blank columns between two glyphs of a word
  int lineGap = 0;   // blank rows added below the font's own line height
  int margin = 0;    // blank border on every side
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens a TrueType/OpenType font at `pixelSize` pixels per em.
  bool open(const std::string& fontPath, int pixelSize, std::string& error);

  // Draws `lines` (UTF-8) top to bottom into `page`. Characters the font lacks are drawn
  // as its missing-glyph shape.
  bool render(const std::vector<std::string>& lines, const RenderLayout& layout, InkPage& page,
              std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The 80 characters of the character table, in table order, as four lines:
// lower case, upper case, digits, symbols.
std::vector<std::string> alphabetLines();

// The FreeType library's version, "2.12.1"; "unknown" when it does not start.
std::string freetypeVersion();

// Splits text into lines at '\n', dropping a '\r' before it and one final empty line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TEXT_RENDERER_H_
