// Page-sized copies between GreyImage and Leptonica's PIX, and the grey histogram, for
// the reading path's page functions (page preparation, connected components). A word of
// 32 bits at a time: per-pixel access costs as much as the page's binarisation.
//
// Internal to the image layer (its header names Leptonica's type). The PIX made is the
// caller's, to free with pixDestroy; nullptr when Leptonica cannot make it. Nothing
// throws but std::bad_alloc; functions on distinct images may run on several threads.
#ifndef QUILLMARK_IMAGE_PIX_CONVERSION_H_
#define QUILLMARK_IMAGE_PIX_CONVERSION_H_

#include <vector>

#include "image/grey_image.h"

struct Pix;

namespace quillmark {

// An 8-bit PIX with the image's levels.
Pix* greyToPix(const GreyImage& image);
// A 1-bit PIX, 1 (ink) where the image is darker than 128.
Pix* inkToPix(const GreyImage& image);
// An 8-bit PIX's levels, or a 1-bit PIX as ink 0 on 255; empty for other depths.
GreyImage pixToGrey(Pix* pix);
// A 32-bit PIX's luminance, level for level what pixToGrey gives of Leptonica's
// pixConvertTo8 of it (0.3 red, 0.5 green, 0.2 blue, its sums in its order), without the
// 8-bit PIX between; the fourth byte of a pixel is ignored. Empty for other depths.
GreyImage rgbPixToGrey(Pix* pix);
// How many of an 8-bit PIX's pixels have each level, counting every `factor`-th pixel of
// every `factor`-th row from the first: what Leptonica's pixGetGrayHistogram counts.
// Empty for other depths.
std::vector<double> greyHistogram(Pix* pix, int factor);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_PIX_CONVERSION_H_
