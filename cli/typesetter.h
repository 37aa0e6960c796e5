// Typesets lines of text as a printer would: antialiased grey glyphs at the font's own
// advances and kerning (where the font has a kerning table), at sub-pixel pen positions,
// ordinary word spaces. Beside the page it reports where every character went, so that
// training can pair what it cuts from the page with the true text.
//
// One Typesetter holds one FreeType face; not thread-safe (use one per thread).
#ifndef QUILLMARK_CLI_TYPESETTER_H_
#define QUILLMARK_CLI_TYPESETTER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/grey_image.h"
#include "reader/page_result.h"

namespace quillmark {
namespace cli {

struct TypesetStyle {
  double embolden = 0.0;   // stroke change in pixels: > 0 bolder, < 0 thinner
  bool hinting = true;     // the font's hinting (as most renderers), or none
  double penOffset = 0.0;  // sub-pixel start of every line, 0 to 1 pixel
  double lineSpacing = 1.2;
  double tracking = 0.0;  // pixels added after every character: < 0 sets it tighter
  int margin = -1;        // blank border; < 0 picks one from the size
};

// One character as drawn: its ink box on the page (empty for a space or a glyph without
// ink), its line's baseline and the font's x-height at this size.
struct PlacedCharacter {
  std::uint32_t code = 0;
  reader::Box box;
  int line = 0;
  int baseline = 0;
  int xHeight = 0;
  // The pixels this character inked (its own coverage > 0), for telling it from its
  // neighbours; row by row over `box`.
  std::vector<std::uint8_t> coverage;
};

struct TypesetPage {
  GreyImage grey;
  std::vector<PlacedCharacter> characters;
};

// `page`, drawn at twice the size, as a page of half the size: its grey halved (each pixel
// the mean of 2 x 2), every character's box, baseline and x-height halved and its
// coverage the most of the 2 x 2 it covers.
TypesetPage halvedPage(const TypesetPage& page);

class Typesetter {
 public:
  Typesetter();
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // Opens a TrueType/OpenType/Type 1 font at `pixelSize` pixels per em (4 to 1000).
  bool open(const std::string& fontPath, int pixelSize, std::string& error);
  // The font's x-height in pixels at the open size (from its 'x').
  int xHeight() const;
  // Whether the open font maps `code` to a glyph of its own.
  bool hasGlyph(std::uint32_t code) const;

  // Draws `lines` (UTF-8) top to bottom, dark on white.
  bool typeset(const std::vector<std::string>& lines, const TypesetStyle& style, TypesetPage& page,
               std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TYPESETTER_H_
