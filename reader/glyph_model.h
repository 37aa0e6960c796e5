// GlyphModel: how the reading path turns one glyph into network inputs and a network output
// index back into a character. The classic model reproduces the classic encoding (16 x 16,
// thresholded); other models may use grey levels and the line's geometry.
//
// A model holds no page state: encode() reads only the view it is given, so one model may
// serve many threads at once. encode() never throws; classText() throws std::out_of_range
// for an index outside [0, classCount()).
#ifndef QUILLMARK_READER_GLYPH_MODEL_H_
#define QUILLMARK_READER_GLYPH_MODEL_H_

#include <string>

#include "image/cimage.h"
#include "image/grey_image.h"
#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// One glyph as segmentation found it. The images are the whole prepared page (not owned,
// alive for the call): `grey` after preparation (0 black, 255 white, text dark) and `ink`
// its binarisation (0 ink, 255 paper). `box` is the glyph's box on the page; `baseline`
// and `xHeight` are its line's (see Line). `own`, when given, is the glyph's own ink alone,
// box-sized (own->at(x - box.left, y - box.top)): neighbours reaching into the box and
// the other piece of a split glyph are left out of it. `enlargement`: how many times the
// page was enlarged before it was prepared (small text is read enlarged).
struct GlyphView {
  const GreyImage* grey = nullptr;
  const GreyImage* ink = nullptr;
  const GreyImage* own = nullptr;
  Box box;
  int baseline = 0;
  int xHeight = 0;
  int enlargement = 1;
};

class GlyphModel {
 public:
  virtual ~GlyphModel() = default;

  // The network inputs encode() fills and the outputs a network of this model has.
  virtual int inputCount() const = 0;
  virtual int classCount() const = 0;

  // Writes inputCount() values to `inputs`.
  virtual void encode(const GlyphView& glyph, double* inputs) const = 0;

  // The character (UTF-8) of output `index`.
  virtual std::string classText(int index) const = 0;

  // The character of output `index` read from `glyph`: a model whose encoding loses
  // something the view still shows (the classic one loses the glyph's size) settles it
  // here. By default classText(index).
  virtual std::string classText(int index, const GlyphView& glyph) const {
    (void)glyph;
    return classText(index);
  }

  // A picture of what encode() reads from `glyph`, for glyph dumps and training samples;
  // false (the default) for a model that has none.
  virtual bool glyphImage(const GlyphView& glyph, CImage& image) const {
    (void)glyph;
    (void)image;
    return false;
  }
};

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_GLYPH_MODEL_H_
