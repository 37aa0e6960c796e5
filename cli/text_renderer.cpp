/*
 * Turns lines of UTF-8 text into a black and white page on which glyphs never touch. Rendering
 * takes two passes: the first fetches each glyph, cropped to its ink, and fixes its column while
 * measuring the lines; the second sizes the page and copies the ink. Glyphs live in a cache tied
 * to the open font and size, and placed glyphs point into it, so open must come before render and
 * empties the cache. Failures return false with a message and leave the page untouched. Smaller
 * helpers list the table's characters, split text into lines and report the FreeType version.
 */
#include "cli/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

#include "cli/font_face.h"
#include "cli/utf8.h"
#include "engine/character_table.h"

namespace quillmark {
namespace cli {

namespace {

// One rendered glyph: its ink cropped to the ink's bounding box.
struct GlyphInk {
  bool empty = true;
  int width = 0;
  int height = 0;
  int bearingX = 0;  // from the pen position to the first ink column
  int top = 0;       // rows from the baseline up to the first ink row (negative below)
  int advance = 0;
  std::vector<std::uint8_t> ink;
};

struct PlacedGlyph {
  const GlyphInk* glyph;
  int x;  // first ink column
};

struct RenderedLine {
  std::vector<PlacedGlyph> glyphs;
  int right = 0;  // first column after the last ink
};

int positiveOr(int value, int fallback) {
  return value > 0 ? value : fallback;
}

}  // namespace

struct TextRenderer::Impl {
  FontFace font;
  std::map<std::uint32_t, GlyphInk> cache;  // node-based: placed glyphs point into it

  // Returns a pointer that stays valid until open clears the cache, or null with the error set.
  // The caller must have a font open, as the face is used unchecked. Failures are not cached, so
  // they are tried again on the next request.
  const GlyphInk* glyph(std::uint32_t code, std::string& error) {
    auto cached = cache.find(code);
    if (cached != cache.end()) return &cached->second;
    // Monochrome rendering: the page is black on white, with no grey edges for the
    // segmenter's threshold to cut at random.
    if (FT_Load_Char(font.face(), code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      error = "the font cannot draw character " + std::to_string(code);
      return nullptr;
    }
    const FT_GlyphSlot slot = font.face()->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      error = "the font gave no monochrome bitmap for character " + std::to_string(code);
      return nullptr;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    auto inkAt = [&bitmap](int x, int y) {
      const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
      // Eight pixels to a byte, leftmost in the highest bit: column 10 is byte 1, mask 0x80 >> 2 =
      // 0x20.
      return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    };
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
      for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
        if (!inkAt(x, y)) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    // Copied out of the slot, because FreeType reuses it for the next character loaded.
    GlyphInk ink;
    // Advances come in 64ths of a pixel; adding 32 rounds to the nearest: 680 (10.6 pixels) gives
    // 712 >> 6 = 11.
    ink.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // maxX is still -1 when no pixel was set. Such a glyph is cached as empty, and render treats
    // it as a space.
    if (maxX >= 0) {
      ink.empty = false;
      ink.width = maxX - minX + 1;
      ink.height = maxY - minY + 1;
      ink.bearingX = slot->bitmap_left + minX;
      ink.top = slot->bitmap_top - minY;
      ink.ink.resize(static_cast<std::size_t>(ink.width) * ink.height);
      for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x) ink.ink[y * ink.width + x] = inkAt(minX + x, minY + y);
      }
    }
    return &cache.emplace(code, std::move(ink)).first->second;
  }
};

std::string freetypeVersion() {
  // Starts a library of its own, so the version can be had without opening a font.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "unknown";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

TextRenderer::TextRenderer() : impl_(new Impl) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
TextRenderer::~TextRenderer() = default;

bool TextRenderer::open(const std::string& fontPath, int pixelSize, std::string& error) {
  // The cache is keyed by character alone, so glyphs of the previous font or size would be reused
  // if it were kept.
  impl_->cache.clear();
  return impl_->font.open(fontPath, pixelSize, error);
}

bool TextRenderer::render(const std::vector<std::string>& lines, const RenderLayout& layout,
                          InkPage& page, std::string& error) {
  if (impl_->font.face() == nullptr) {
    error = "no font open";
    return false;
  }
  const int px = impl_->font.pixelSize();
  // At 24 pixels the defaults are 4 columns between glyphs, 6 rows between lines and a margin of
  // 24.
  const int glyphGap = positiveOr(layout.glyphGap, std::max(2, px / 6));
  const int lineGap = positiveOr(layout.lineGap, std::max(2, px / 4));
  const int margin = positiveOr(layout.margin, std::max(4, px));

  // A space must leave a gap wider than a typical glyph, and no more than twice as wide, so
  // that recognition reads exactly one space; 'n' stands for the typical glyph.
  const GlyphInk* reference = impl_->glyph('n', error);
  if (reference == nullptr) return false;
  const int typical = reference->empty ? std::max(2, px / 2) : reference->width;
  // For an 'n' 12 columns wide and a glyph gap of 4 this is max(9, 18) = 18. The first term keeps
  // a space more than twice as wide as the glyph gap when the layout asks for a large one.
  const int wordGap = std::max(2 * glyphGap + 1, static_cast<int>(std::lround(1.5 * typical)));

  const FT_Size_Metrics& metrics = impl_->font.face()->size->metrics;
  // Rounded up from 64ths of a pixel. FreeType gives the descender as negative below the baseline,
  // hence the sign change.
  int ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  int descent = static_cast<int>((-metrics.descender + 63) >> 6);

  // Drawing stops as soon as the page cannot fit, so a long text costs little.
  constexpr long long kMaxSide = 65535;
  const auto tooLarge = [&error](const char* side) {
    error = std::string("the page would be too large (more than ") + std::to_string(kMaxSide) +
            " pixels " + side + ")";
    return false;
  };
  long long heightSoFar = 2LL * margin;
  std::vector<RenderedLine> rendered;
  std::vector<std::pair<int, int>> extents;  // per line: rows above and below the baseline
  for (const std::string& text : lines) {
    RenderedLine line;
    // Starting from the font's own extents gives a blank line its full height; taller or deeper
    // glyphs only widen them.
    int lineAscent = ascent;
    int lineDescent = descent;
    int pen = 0;
    int previousRight = INT_MIN;  // first column after the previous glyph's ink
    int spaces = 0;
    for (std::uint32_t code : decodeUtf8(text)) {
      if (code == ' ' || code == '\t') {
        ++spaces;
        continue;
      }
      const GlyphInk* glyph = impl_->glyph(code, error);
      if (glyph == nullptr) return false;
      // Characters without ink, such as a no-break space, are spaced like a plain one. A tab also
      // counts as a single space.
      if (glyph->empty) {
        ++spaces;
        continue;
      }
      int x;
      if (previousRight == INT_MIN) {
        x = margin + spaces * wordGap;
      } else if (spaces > 0) {
        // Each space after the first adds one typical glyph width: three spaces with a word gap of
        // 18 and a width of 12 leave 42 blank columns. Trailing spaces are never placed.
        x = previousRight + wordGap + (spaces - 1) * typical;
      } else {
        // The font's spacing is kept unless it brings the ink too close: with the pen at 41, a
        // bearing of 1 and the previous ink ending at 40, a gap of 4 moves the glyph from 42 to
        // 44.
        x = std::max(pen + glyph->bearingX, previousRight + glyphGap);
      }
      spaces = 0;
      if (x > kMaxSide) return tooLarge("wide");
      line.glyphs.push_back({glyph, x});
      previousRight = x + glyph->width;
      // The pen follows the column really used, so a glyph that was pushed right carries those
      // after it along.
      pen = x - glyph->bearingX + glyph->advance;
      lineAscent = std::max(lineAscent, glyph->top);
      lineDescent = std::max(lineDescent, glyph->height - glyph->top);
    }
    line.right = previousRight == INT_MIN ? 0 : previousRight;
    rendered.push_back(std::move(line));
    extents.emplace_back(lineAscent, lineDescent);
    heightSoFar += lineAscent + lineDescent + (rendered.size() > 1 ? lineGap : 0);
    if (heightSoFar > kMaxSide) return tooLarge("high");
  }

  long long width = margin;
  for (const RenderedLine& line : rendered) width = std::max<long long>(width, line.right);
  width += margin;
  long long height = 2LL * margin;
  for (std::size_t i = 0; i < extents.size(); ++i) {
    height += extents[i].first + extents[i].second + (i > 0 ? lineGap : 0);
  }
  // Both sides can be within bounds and the area still too big: 10000 x 7000 is 70 million pixels,
  // over the limit of 67108864.
  if (width > 65535 || height > 65535 || width * height > (1LL << 26)) {
    error = "the page would be too large (" + std::to_string(width) + " x " +
            std::to_string(height) + " pixels)";
    return false;
  }
  page.resize(static_cast<int>(width), static_cast<int>(height));

  int lineTop = margin;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    const int baseline = lineTop + extents[i].first;
    for (const PlacedGlyph& placed : rendered[i].glyphs) {
      const GlyphInk& glyph = *placed.glyph;
      // The line's ascent is at least the top of each of its glyphs, so ink never rises above
      // lineTop into the line before or the margin.
      const int top = baseline - glyph.top;
      for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
          if (glyph.ink[y * glyph.width + x]) page.set(placed.x + x, top + y);
        }
      }
    }
    // Must add up the same parts as the height computed above, or the last lines would miss the
    // page.
    lineTop += extents[i].first + extents[i].second + lineGap;
  }
  return true;
}

std::vector<std::string> alphabetLines() {
  // Bounds of the four lines: each ends where the next starts, giving 26, 26, 10 and 18
  // characters.
  const int starts[] = {0, 26, 52, 62, 80};
  std::vector<std::string> lines;
  for (int part = 0; part < 4; ++part) {
    std::string line;
    for (int index = starts[part]; index < starts[part + 1]; ++index) {
      line += CharacterTable(index);
    }
    lines.push_back(line);
  }
  return lines;
}

// Empty lines inside the text are kept: "a\r\n\nb\n" gives "a", "" and "b". A '\r' elsewhere in a
// line stays in it.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) {
    if (current.back() == '\r') current.pop_back();
    lines.push_back(current);
  }
  return lines;
}

}  // namespace cli
}  // namespace quillmark
