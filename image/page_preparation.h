// Page preparation for the reading path: a grey page made ready for segmentation. Light
// text on a dark page is inverted, the background levelled to white (tints and uneven
// lighting go), the page binarised at a threshold found from its own grey levels, and a
// skew of up to about 5 degrees found and rotated away (the page keeps its size; corners
// brought in are white; the turned page is sharpened a little, since interpolation
// blurs). A page without contrast (blank, noise only) gives no ink.
//
// preparePage is a pure function of its argument: thread-safe, owns nothing after it
// returns, throws only std::bad_alloc. Linux builds only.
#ifndef QUILLMARK_IMAGE_PAGE_PREPARATION_H_
#define QUILLMARK_IMAGE_PAGE_PREPARATION_H_

#include "image/grey_image.h"

namespace quillmark {

struct PreparedPage {
  GreyImage grey;  // levelled and deskewed: text dark, paper 255; the input's size
  GreyImage ink;   // its binarisation: 0 ink, 255 paper
  bool inverted = false;
  double skewDegrees = 0.0;  // the rotation applied, counter-clockwise positive
  // Its ink is mostly the grey of soft edges (a scan out of focus): thin strokes and
  // hairlines are the first to fade.
  bool blurred = false;
  // Two more cuts of an enlarged page, when asked for (keepOtherCuts), empty otherwise:
  // its ink before the thin gaps were cut open (a thin face's hairlines, the shoulder of
  // an h or the bar of an e, are as light as the gap between two letters and are cut
  // too), and its ink at a lighter threshold, a quarter of the way from the paper to solid
  // ink, its gaps cut open so (hairlines the usual threshold drops are kept). The reader
  // reads all three.
  GreyImage uncutInk;
  GreyImage lightInk;
};

// `enlargement`: how many times enlargePage enlarged the page (small text). Above 1, light
// gaps of up to two of the original's pixels between dark ink are kept open, so letters
// a pixel apart there stay apart; with `keepOtherCuts`, the two other cuts are kept too.
PreparedPage preparePage(const GreyImage& page, int enlargement = 1, bool keepOtherCuts = false);

// `page` enlarged `factor` times on each side by linear interpolation (small text is
// read enlarged); an empty image when the result would pass the size limit (65535 on a
// side, 2^26 pixels) or the factor is under 1. Pure; throws only std::bad_alloc.
GreyImage enlargePage(const GreyImage& page, int factor);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_PAGE_PREPARATION_H_
