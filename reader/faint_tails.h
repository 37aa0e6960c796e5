// The faint tail of a small comma. Text of 10 to 12 pixels per em, or a page scaled down,
// draws a comma's tail as a light grey of a pixel's width that the threshold drops: its
// ink is the head alone, as round as a period's. In the page's grey the tail is still
// there, under the head.
//
// Pure: reads only its arguments; thread-safe; throws nothing.
#ifndef QUILLMARK_READER_FAINT_TAILS_H_
#define QUILLMARK_READER_FAINT_TAILS_H_

#include "image/grey_image.h"
#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// Whether `grey` (a page read `enlargement` times enlarged, paper 255) holds a tail under
// the dot whose ink box is `dot`: in the middle half of the dot's columns (a bracket's
// or brace's foot beside a period reaches into its outer ones), in the second page pixel
// below its ink (the first is the grey edge the enlargement spreads around any ink), grey
// at least a twelfth as dark as the dot's darkest.
bool faintTailBelow(const GreyImage& grey, const Box& dot, int enlargement);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_FAINT_TAILS_H_
