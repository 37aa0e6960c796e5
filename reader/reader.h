// The reading path: page images in, PageResults out. A Reader prepares each page (grey,
// inverted when light on dark, background levelled, binarised, deskewed), cuts it into
// lines and glyphs by connected components, splits touching glyphs and joins broken ones
// where the network reads the result better (touching_split.h), finds the word gaps from
// each line's own spacing, and reads every glyph through its glyph model, keeping the
// output it chose and the margin over the next best as the glyph's confidence.
//
// Boxes are in pixels of the page as prepared: the input's size, turned by the skew
// found (PreparedPage::skewDegrees; 0 for a level page, whose boxes are the input's).
//
// Ownership: a Reader keeps a reference to its model (which must outlive it) and a copy
// of its evaluator. Results are values the caller owns.
// Errors: reading propagates what the evaluator throws (vadov::Exception from a network)
// and std::bad_alloc. readFile() returns false for a file that does not load as an
// image. A page that loads but holds no text gives a PageResult without lines.
// Threads: a Reader keeps no state between calls; it may read pages on several threads
// at once when its evaluator may be called so (the library's BatchEvaluator may; a bare
// network may not: the constructor taking one is for one thread). Linux builds only.
#ifndef QUILLMARK_READER_READER_H_
#define QUILLMARK_READER_READER_H_

#include <string>
#include <vector>

#include "image/grey_image.h"
#include "image/page_preparation.h"
#include "neuralnet/network.h"
#include "reader/classic_reading.h"
#include "reader/glyph_model.h"
#include "reader/page_layout.h"
#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// How many times larger a page of this layout is read: 2 when most of its glyphs stand on
// lines of an x-height under 10 pixels, or under 14 on a page that preparation turned by
// `skewDegrees` (not 0), else 1. Training cuts its lines by the x-height alone (it gives
// no skew).
int readingEnlargement(const PageLayout& layout, double skewDegrees = 0.0);

// A page prepared and cut into lines and glyphs: all of reading it that needs no network,
// for a caller to do while its network loads. A page of small text is prepared and cut
// again enlarged (`enlargement` > 1), and read so; enlarged three times, it is cut from
// its ink with thin gaps cut open, from the ink before that and at a lighter threshold
// (PreparedPage::uncutInk, lightInk), and a glyph the other cuts read far better takes
// the place of the first's pieces (line_choice.h).
struct CutPage {
  PreparedPage prepared;  // the page as prepared: result boxes are on it
  PageLayout layout;
  int enlargement = 1;
  PreparedPage large;  // with `enlargement` > 1, the page enlarged so many times
  PageLayout largeLayout;
  PageLayout uncutLayout;  // of large.uncutInk, when that is not empty
  PageLayout lightLayout;  // of large.lightInk, when that is not empty
};
CutPage cutPage(const GreyImage& page);

class Reader {
 public:
  // `evaluate` turns rows of model.inputCount() inputs into rows of `outputCount` outputs.
  Reader(const GlyphModel& model, int outputCount, RowEvaluator evaluate);
  // Evaluates with getOutput of `network`, which must outlive the Reader.
  Reader(vadov::Network& network, const GlyphModel& model);

  // Prepares `page` and reads it; `index` is the page's number within its file.
  // `onGlyph`, when set, receives every glyph's picture as the model sees it (line and
  // glyph counted from 0), for dumps. A page of small text (readingEnlargement) is read
  // enlarged (its boxes are given in the page's own pixels all the same).
  // `asRead`, when given, receives the page as prepared, which the boxes are boxes on.
  PageResult read(const GreyImage& page, int index = 0, const GlyphSink& onGlyph = GlyphSink(),
                  PreparedPage* asRead = nullptr) const;
  // The same for a page cut already (cutPage).
  PageResult read(CutPage page, int index = 0, const GlyphSink& onGlyph = GlyphSink(),
                  PreparedPage* asRead = nullptr) const;
  // Reads a page prepared already (preparePage), at the size it has.
  PageResult readPrepared(const PreparedPage& page, int index = 0,
                          const GlyphSink& onGlyph = GlyphSink()) const;
  // Every page of an image file (all pages of a multi-page TIFF), appended to `pages`.
  bool readFile(const std::string& path, std::vector<PageResult>& pages) const;

 private:
  // `enlargement`: how many times the page was enlarged before preparation (small text).
  PageResult readLayout(const PreparedPage& page, const PageLayout& layout, int index,
                        const GlyphSink& onGlyph, int enlargement = 1) const;

  const GlyphModel& model_;
  int outputCount_;
  RowEvaluator evaluate_;
};

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_READER_H_
