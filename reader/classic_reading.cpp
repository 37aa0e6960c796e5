/*
 * Turns a page image into glyph rows for a network, and the network's outputs back into text and a
 * page of lines, words and glyphs. Segmenting fixes the glyph order, and that order ties
 * everything together: row n of the inputs and row n of the outputs belong to the nth glyph,
 * counted line by line. Encoding fills the rows, the caller's evaluator runs once over all of
 * them, and reading walks the lines again in the same order.
 */
#include "reader/classic_reading.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/character_table.h"
#include "engine/decode_output.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"

namespace quillmark {
namespace reader {

namespace {

double clamp01(double value) {
  return value > 0.0 ? std::min(value, 1.0) : 0.0;  // NaN gives 0
}

// The class DecodeOutput chose for `c`; -1 for '~'.
int classOf(char c) {
  if (c == '~') return -1;
  for (int index = 0; index < kClassCount; ++index) {
    if (CharacterTable(index) == c) return index;
  }
  // A character outside the table is treated like '~', so its glyph keeps its text but gets no
  // confidence or margin.
  return -1;
}

Glyph readGlyph(const GlyphBox& box, const double* outputs, int outputCount) {
  const int usable = std::min(outputCount, kClassCount);
  Glyph glyph;
  // A GlyphBox includes its bottom row, a Box ends one past it: rows 10 to 19 become top 10,
  // bottom 20.
  glyph.box = Box{box.left, box.top, box.right, box.bottom + 1};
  const char c = DecodeOutput(vadov::Vector(outputs, outputs + usable));
  glyph.text = std::string(1, c);
  const int chosen = classOf(c);
  if (chosen < 0) return glyph;
  double bestOther = 0.0;
  for (int index = 0; index < usable; ++index) {
    // Rivals are clamped before comparing, so outputs of 1.2 for the chosen class and 1.1 for
    // another give confidence 1 and margin 0, while 0.9 and 0.7 give a margin of 0.2.
    if (index != chosen) bestOther = std::max(bestOther, clamp01(outputs[index]));
  }
  glyph.confidence = clamp01(outputs[chosen]);
  glyph.margin = clamp01(glyph.confidence - bestOther);
  return glyph;
}

}  // namespace

ClassicGlyphs segmentClassicPage(const CImage& page) {
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  ClassicGlyphs glyphs;
  glyphs.width = page.GetWidth();
  glyphs.height = page.GetHeight();
  glyphs.lines = std::move(segmenter.lines);
  glyphs.medianWidth = segmenter.medianWidth;
  for (const TextLine& line : glyphs.lines) glyphs.rows += static_cast<int>(line.boxes.size());
  // Sized once here, so that encodeClassicLines only writes into its own rows and never
  // reallocates under another thread.
  glyphs.inputs.resize(static_cast<std::size_t>(glyphs.rows) * kGlyphInputs);
  return glyphs;
}

void encodeClassicLines(const CImage& page, std::size_t firstLine, std::size_t lastLine,
                        ClassicGlyphs& glyphs, const GlyphSink& onGlyph) {
  std::size_t row = 0;
  for (std::size_t l = 0; l < firstLine; ++l) row += glyphs.lines[l].boxes.size();
  // One glyph image for the run, made anew by every scaleGlyph: an image object is cheap
  // to fill but not to construct.
  CImage glyph;
  for (std::size_t l = firstLine; l < lastLine; ++l) {
    for (std::size_t g = 0; g < glyphs.lines[l].boxes.size(); ++g, ++row) {
      scaleGlyph(page, glyphs.lines[l].boxes[g], glyph);
      if (onGlyph) onGlyph(static_cast<int>(l), static_cast<int>(g), glyph);
      const vadov::Vector encoded = GlyphEncoder(glyph);
      // A short or empty encoding would leave the row incomplete and a long one would spill into
      // the next glyph's row, so any other size ends the run.
      if (encoded.size() != static_cast<std::size_t>(kGlyphInputs)) {
        throw std::runtime_error("a glyph box of the page could not be scaled");
      }
      std::copy(encoded.begin(), encoded.end(), glyphs.inputs.begin() + row * kGlyphInputs);
    }
  }
}

ClassicGlyphs encodeClassicPage(const CImage& page, const GlyphSink& onGlyph) {
  ClassicGlyphs glyphs = segmentClassicPage(page);
  encodeClassicLines(page, 0, glyphs.lines.size(), glyphs, onGlyph);
  return glyphs;
}

ClassicReading readClassicGlyphs(const ClassicGlyphs& glyphs, const double* outputs,
                                 int outputCount) {
  ClassicReading reading;
  reading.page.width = glyphs.width;
  reading.page.height = glyphs.height;
  int row = 0;
  for (const TextLine& textLine : glyphs.lines) {
    Line line;
    std::string text;
    for (std::size_t g = 0; g < textLine.boxes.size(); ++g, ++row) {
      const Glyph glyph = readGlyph(
          textLine.boxes[g], &outputs[static_cast<std::size_t>(row) * outputCount], outputCount);
      const int spaces = g == 0 ? 0
                                : spacesForGap(textLine.boxes[g].left - textLine.boxes[g - 1].right,
                                               glyphs.medianWidth);
      text.append(spaces, ' ');
      text += glyph.text;
      // The first glyph always opens a word, so back() below has one to return.
      if (g == 0 || spaces > 0) line.words.emplace_back();
      line.words.back().glyphs.push_back(glyph);
    }
    reading.text += text + "\n";
    reading.page.lines.push_back(std::move(line));
  }
  // Must follow the loop: only the glyphs' own boxes have been set so far.
  settleBoxes(reading.page);
  return reading;
}

ClassicReading readClassicPage(const CImage& page, int outputCount, const RowEvaluator& evaluate,
                               const GlyphSink& onGlyph) {
  const ClassicGlyphs glyphs = encodeClassicPage(page, onGlyph);
  std::vector<double> outputs(static_cast<std::size_t>(glyphs.rows) * outputCount);
  // A page without glyphs never reaches the network.
  if (glyphs.rows > 0) evaluate(glyphs.inputs.data(), glyphs.rows, outputs.data());
  return readClassicGlyphs(glyphs, outputs.data(), outputCount);
}

}  // namespace reader
}  // namespace quillmark
