#include "reader/classic_glyph_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "engine/character_table.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"

namespace quillmark {
namespace reader {

int ClassicGlyphModel::inputCount() const {
  return kGlyphInputs;
}

int ClassicGlyphModel::classCount() const {
  return kClassCount;
}

std::string ClassicGlyphModel::classText(int index) const {
  if (index < 0 || index >= kClassCount) throw std::out_of_range("no such class");
  return std::string(1, CharacterTable(index));
}

std::string ClassicGlyphModel::classText(int index, const GlyphView& glyph) const {
  std::string text = classText(index);
  if (glyph.xHeight <= 0) return text;
  const int height = glyph.box.height();
  // The only class of the table that small, on the baseline (the stretch makes a dot
  // look like anything filled).
  if (20 * height <= 9 * glyph.xHeight &&
      5 * glyph.box.bottom >= 5 * glyph.baseline - glyph.xHeight) {
    return ".";
  }
  // A zero stands as tall as the capitals.
  if (text == "0" && 5 * height <= 6 * glyph.xHeight) return "o";
  static const char kSameShape[] = "cosuvwxz";
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (std::strchr(kSameShape, lower) == nullptr) return text;
  // Capitals stand about 1.4 x-heights tall, lower case 1.0.
  const bool capital = 5 * glyph.box.height() > 6 * glyph.xHeight;
  text[0] = capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower))) : lower;
  return text;
}

bool ClassicGlyphModel::glyphImage(const GlyphView& glyph, CImage& image) const {
  const Box& box = glyph.box;
  if (box.empty()) return false;
  // The box as a page of its own, then the classic scaling onto the glyph image.
  CImage cut;
  if (!cut.Create(box.width(), box.height(), 24)) return false;
  for (int y = 0; y < box.height(); ++y) {
    for (int x = 0; x < box.width(); ++x) {
      const std::uint8_t level = glyph.own != nullptr   ? glyph.own->at(x, y)
                                 : glyph.ink != nullptr ? glyph.ink->at(box.left + x, box.top + y)
                                                        : 255;
      cut.SetPixel(x, y, level < 128 ? 0x000000u : 0xFFFFFFu);
    }
  }
  GlyphBox whole;
  whole.left = 0;
  whole.right = box.width();
  whole.top = 0;
  whole.bottom = box.height() - 1;
  return scaleGlyph(cut, whole, image);
}

void ClassicGlyphModel::encode(const GlyphView& glyph, double* inputs) const {
  CImage image;
  if (!glyphImage(glyph, image)) {
    std::fill(inputs, inputs + kGlyphInputs, 0.0);
    return;
  }
  const vadov::Vector values = GlyphEncoder(image);
  std::copy(values.begin(), values.end(), inputs);
}

}  // namespace reader
}  // namespace quillmark
