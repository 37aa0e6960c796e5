// The classic glyph model: a glyph's ink box stretched onto the top-left 15 x 15 pixels of
// a black 16 x 16 image and thresholded, exactly as the classic pass makes its glyph
// images (so a network trained by `quillmark train` reads with it, and harvested samples
// are the images it encodes). Classes are the 80 of the character table.
//
// Stateless: thread-safe. encode() never throws; glyphImage() returns false only when the
// image cannot be made (an empty box).
#ifndef QUILLMARK_READER_CLASSIC_GLYPH_MODEL_H_
#define QUILLMARK_READER_CLASSIC_GLYPH_MODEL_H_

#include "image/cimage.h"
#include "reader/glyph_model.h"

namespace quillmark {
namespace reader {

class ClassicGlyphModel : public GlyphModel {
 public:
  int inputCount() const override;
  int classCount() const override;
  void encode(const GlyphView& glyph, double* inputs) const override;
  std::string classText(int index) const override;
  // What the stretch to 16 x 16 loses, taken from the glyph's height against the line's
  // x-height: the case of letters whose two cases differ only in size (c o s u v w x z),
  // a zero as short as an o being one, and a mark as small as a period on the baseline
  // being one.
  std::string classText(int index, const GlyphView& glyph) const override;

  // The 16 x 16 glyph image encode() reads, black ink on white: the glyph's own ink
  // when the view has it, else the page's ink inside the box.
  bool glyphImage(const GlyphView& glyph, CImage& image) const override;
};

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_CLASSIC_GLYPH_MODEL_H_
