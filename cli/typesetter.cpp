/*
 * Lays text out in two passes and records where each character went. The first renders every glyph
 * through FreeType while a pen in 26.6 fixed point (64 units a pixel) moves along the line, which
 * gives the page its size. The second blends the kept bitmaps into the page and trims each
 * character's box to its ink. typeset() needs a font from open(), whose measured x-height it
 * copies into every character. halvedPage() works on a finished page alone and needs no font.
 */
#include "cli/typesetter.h"

#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>

#include "cli/font_face.h"
#include "cli/utf8.h"
#include "image/grey_degrade.h"

namespace quillmark {
namespace cli {

namespace {

// A glyph's coverage bitmap and where it goes relative to the pen.
struct GlyphBitmap {
  int left = 0;  // columns from the pen's pixel to the bitmap's first column
  int top = 0;   // rows from the baseline up to the bitmap's first row
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;
};

}  // namespace

struct Typesetter::Impl {
  FontFace font;
  int xHeight = 0;

  // Renders glyph `index` with the pen `offset` 26.6 units right of a pixel edge.
  bool render(FT_UInt index, const TypesetStyle& style, FT_Pos offset, GlyphBitmap& out,
              FT_Pos& advance) {
    // Embedded bitmaps are refused so that a scalable font yields an outline, the form that
    // emboldening and the sub-pixel shift act on.
    const FT_Int32 flags =
        FT_LOAD_NO_BITMAP | (style.hinting ? FT_LOAD_TARGET_NORMAL : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(font.face(), index, flags) != 0) return false;
    FT_GlyphSlot slot = font.face()->glyph;
    // The linear advance is in 16.16 pixels, so dropping 10 bits gives 26.6: 8.5 pixels is 557056
    // before and 544 after. It is read before emboldening, so bolder strokes do not widen the
    // spacing.
    advance = style.hinting ? slot->advance.x : (slot->linearHoriAdvance >> 10);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (style.embolden != 0.0) {
        FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(std::lround(style.embolden * 64)));
      }
      FT_Outline_Translate(&slot->outline, offset, 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    // The copy below reads one byte per pixel, so another pixel format passes only when there is
    // nothing to copy.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out.width == 0 || out.rows == 0;
    for (int y = 0; y < out.rows; ++y) {
      // FreeType may pad its rows, so they are stepped by pitch, while out.coverage is packed to
      // the width.
      const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
      std::copy(row, row + out.width,
                out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return true;
  }
};

Typesetter::Typesetter() : impl_(new Impl) {}

bool Typesetter::hasGlyph(std::uint32_t code) const {
  // Index 0 is the font's missing glyph, so it counts as none.
  FT_Face face = impl_->font.face();
  return face != nullptr && FT_Get_Char_Index(face, code) != 0;
}
// Defined here, where Impl is complete, because unique_ptr has to delete it.
Typesetter::~Typesetter() = default;

bool Typesetter::open(const std::string& fontPath, int pixelSize, std::string& error) {
  if (!impl_->font.open(fontPath, pixelSize, error)) return false;
  FT_Face face = impl_->font.face();
  // The x-height from the ink of an unhinted 'x'.
  impl_->xHeight = std::max(1, pixelSize / 2);
  const FT_UInt x = FT_Get_Char_Index(face, 'x');
  if (x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox bbox;
    FT_Outline_Get_CBox(&face->glyph->outline, &bbox);
    // The box is in 26.6 units: a top of 672 is 10.5 pixels and rounds to 11.
    impl_->xHeight = std::max(1, static_cast<int>(std::lround(bbox.yMax / 64.0)));
  }
  return true;
}

int Typesetter::xHeight() const {
  return impl_->xHeight;
}

bool Typesetter::typeset(const std::vector<std::string>& lines, const TypesetStyle& style,
                         TypesetPage& page, std::string& error) {
  FT_Face face = impl_->font.face();
  if (face == nullptr) {
    error = "no font open";
    return false;
  }
  const int px = impl_->font.pixelSize();
  const int margin = style.margin >= 0 ? style.margin : std::max(4, px / 2);
  const FT_Size_Metrics& metrics = face->size->metrics;
  // Adding 63 rounds up to whole pixels: 1000 units, or 15.6 pixels, become 16. The descender is
  // negative below the baseline, hence the sign change.
  const int ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-metrics.descender + 63) >> 6);
  // One row stays free between the bands of two lines however small the spacing: ascent 19 and
  // descent 5 give a step of 25 even when px * lineSpacing is 20.
  const int lineStep =
      std::max(ascent + descent + 1, static_cast<int>(std::lround(px * style.lineSpacing)));
  const bool kerning = FT_HAS_KERNING(face);
  const FT_Pos start = static_cast<FT_Pos>(margin * 64 + std::lround(style.penOffset * 64));
  const FT_Pos tracking = static_cast<FT_Pos>(std::lround(style.tracking * 64));

  // First pass: every glyph's bitmap and pen position, to size the page.
  struct Drawn {
    // An index into page.characters, since a pointer would not survive the vector's growth.
    std::size_t character;
    int x;
    int y;
    GlyphBitmap bitmap;
  };
  std::vector<Drawn> drawn;
  page.characters.clear();
  long long width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int baseline = margin + ascent + static_cast<int>(i) * lineStep;
    FT_Pos pen = start;
    FT_UInt previous = 0;
    for (std::uint32_t code : decodeUtf8(lines[i])) {
      const FT_UInt index = FT_Get_Char_Index(face, code);
      if (kerning && previous != 0 && index != 0) {
        // Unfitted kerning is not rounded to whole pixels, so a pair can move the pen by a
        // fraction.
        FT_Vector delta{};
        if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) pen += delta.x;
      }
      PlacedCharacter placed;
      placed.code = code;
      placed.line = static_cast<int>(i);
      placed.baseline = baseline;
      placed.xHeight = impl_->xHeight;
      // The pen splits into a whole column and a fraction that is rendered into the glyph: 1000
      // gives column 15 and an offset of 40 units.
      Drawn glyph{page.characters.size(), static_cast<int>(pen >> 6), baseline, {}};
      FT_Pos advance = 0;
      // A code the font lacks has index 0 and is drawn as the missing glyph; it is not an error
      // here.
      if (!impl_->render(index, style, pen & 63, glyph.bitmap, advance)) {
        error = "the font cannot draw character " + std::to_string(code);
        return false;
      }
      pen += advance + tracking;
      previous = index;
      page.characters.push_back(std::move(placed));
      // Ink and pen both count: an overhanging glyph can reach past the pen, and a trailing space
      // moves the pen without ink.
      width = std::max<long long>(width, glyph.x + glyph.bitmap.left + glyph.bitmap.width);
      width = std::max<long long>(width, pen >> 6);
      drawn.push_back(std::move(glyph));
    }
  }
  // Only the right border is added, as the pen started at the left one.
  width += margin;
  // No lines are sized as one. With margin 10, ascent 19, descent 5, a step of 29 and 3 lines the
  // height is 20 + 24 + 58 = 102.
  const long long height =
      2LL * margin + ascent + descent +
      static_cast<long long>(std::max<std::size_t>(lines.size(), 1) - 1) * lineStep;
  // The sides are tested first, so the product fits easily in 64 bits when it is held against
  // 67108864 pixels.
  if (width > 65535 || height > 65535 || width * height > (1LL << 26)) {
    error = "the page would be too large (" + std::to_string(width) + " x " +
            std::to_string(height) + " pixels)";
    return false;
  }
  page.grey = GreyImage(static_cast<int>(std::max<long long>(width, 1)), static_cast<int>(height));

  for (const Drawn& glyph : drawn) {
    PlacedCharacter& placed = page.characters[glyph.character];
    const GlyphBitmap& bitmap = glyph.bitmap;
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    const int left = glyph.x + bitmap.left;
    const int top = glyph.y - bitmap.top;
    for (int y = 0; y < bitmap.rows; ++y) {
      for (int x = 0; x < bitmap.width; ++x) {
        const int c = bitmap.coverage[static_cast<std::size_t>(y) * bitmap.width + x];
        if (c == 0) continue;
        // Darkness adds like ink laid over ink.
        const int paper = page.grey.at(left + x, top + y);
        // Each layer lets through (255 - c) / 255 of what lies below: coverage 128 turns 255 into
        // 127, and a second such layer makes that 63.
        page.grey.set(left + x, top + y, static_cast<std::uint8_t>(paper * (255 - c) / 255));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    // A glyph without ink stays in the list with its empty box and no coverage.
    if (maxX < 0) continue;
    // Right and bottom are exclusive, hence the + 1: ink in columns 2 to 5 makes a box 4 wide.
    placed.box = {left + minX, top + minY, left + maxX + 1, top + maxY + 1};
    placed.coverage.resize(static_cast<std::size_t>(placed.box.width()) * placed.box.height());
    for (int y = minY; y <= maxY; ++y) {
      for (int x = minX; x <= maxX; ++x) {
        placed.coverage[static_cast<std::size_t>(y - minY) * placed.box.width() + (x - minX)] =
            bitmap.coverage[static_cast<std::size_t>(y) * bitmap.width + x];
      }
    }
  }
  return true;
}

TypesetPage halvedPage(const TypesetPage& page) {
  TypesetPage half;
  half.grey = halve(page.grey);
  for (const PlacedCharacter& large : page.characters) {
    PlacedCharacter placed;
    placed.code = large.code;
    placed.line = large.line;
    placed.baseline = large.baseline / 2;
    placed.xHeight = std::max(1, (large.xHeight + 1) / 2);
    if (!large.box.empty()) {
      // Left and top round down, right and bottom up, so that every pixel's half position falls
      // inside: columns 5 to 8 (right 9) become 2 to 4 (right 5).
      placed.box = {large.box.left / 2, large.box.top / 2, (large.box.right + 1) / 2,
                    (large.box.bottom + 1) / 2};
      placed.coverage.assign(static_cast<std::size_t>(placed.box.width()) * placed.box.height(), 0);
      for (int y = large.box.top; y < large.box.bottom; ++y) {
        for (int x = large.box.left; x < large.box.right; ++x) {
          const std::uint8_t cover =
              large.coverage[static_cast<std::size_t>(y - large.box.top) * large.box.width() +
                             (x - large.box.left)];
          std::uint8_t& at =
              placed
                  .coverage[static_cast<std::size_t>(y / 2 - placed.box.top) * placed.box.width() +
                            (x / 2 - placed.box.left)];
          at = std::max(at, cover);
        }
      }
    }
    half.characters.push_back(std::move(placed));
  }
  return half;
}

}  // namespace cli
}  // namespace quillmark
