// GreyGridModel: the general glyph model. A glyph becomes a square grid of grey levels
// (its box scaled with the aspect ratio kept, centred, 0 paper to 1 ink) followed by its
// geometry on the line in x-heights, which is what tells `l` from `I` from `.` and `,`
// from `'` once the shapes are scaled alike. Its classes are the 94 printable ASCII
// characters.
//
// With the glyph's own ink in the view, only its pixels and the grey edge around them are
// read, so a neighbour reaching into the box is left out.
//
// A plain value; encode() reads only its view, so one model may serve many threads.
#ifndef QUILLMARK_READER_GREY_GRID_MODEL_H_
#define QUILLMARK_READER_GREY_GRID_MODEL_H_

#include <string>

#include "reader/glyph_model.h"

namespace quillmark {
namespace reader {

class GreyGridModel : public GlyphModel {
 public:
  // The geometry inputs after the grid, in this order: box width, box height, top and
  // bottom (in x-heights above the baseline: 0 is the baseline, 1 the x-line) and the
  // box's width over its height.
  static constexpr int kFeatureCount = 5;
  static constexpr int kFirstClass = 33;  // '!'
  static constexpr int kClassCount = 94;  // '!' to '~'
  static constexpr int kDefaultGrid = 16;

  // `grid` cells a side, 4 to 64 (std::invalid_argument otherwise).
  explicit GreyGridModel(int grid = kDefaultGrid);

  int grid() const { return grid_; }
  int inputCount() const override { return grid_ * grid_ + kFeatureCount; }
  int classCount() const override { return kClassCount; }
  void encode(const GlyphView& glyph, double* inputs) const override;
  std::string classText(int index) const override;
  // The grid as a grid x grid picture, ink dark: what the network sees of the glyph.
  bool glyphImage(const GlyphView& glyph, CImage& image) const override;

  // The class of a character, -1 when it has none (space, control, non-ASCII).
  static int classOf(char32_t character);

 private:
  int grid_;
};

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_GREY_GRID_MODEL_H_
