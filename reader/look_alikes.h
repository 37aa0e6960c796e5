// Bars that read alike told apart by their neighbours. A stroke the network reads as l,
// I or 1 has nearly the same image and place on the line in all three (in many faces the
// capital, the ascender and the figure stand within a pixel of each other): within a
// word, a bar in a number is a one, and a one between lower-case letters is an l; an l
// that opens a word alone, before an apostrophe, a t or an f, or a sentence before a
// consonant, is an I. Where a figure or a letter is as plausible ('I2C', 'file1', 'v1.2') a glyph
// changes only if the network itself doubted it. An l among capitals alone is an I; in
// a number, an o or O is a zero; an o, s, c (... whose capital has its shape) as tall as
// the line's capitals is a capital.
//
// Pure: changes only glyph texts; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_LOOK_ALIKES_H_
#define QUILLMARK_READER_LOOK_ALIKES_H_

#include "reader/page_result.h"

namespace quillmark {
namespace reader {

// Below this margin between its two best classes the network itself doubted a glyph.
constexpr double kDoubtedMargin = 0.4;

// Settles the l, I, 1, o, O and 0 of every word of `page`, its lines in reading order.
// `smallType`: the page was read enlarged, where letters run together and heights are a
// few pixels; heights then make no capital on a line with lower case.
void settleLookAlikes(PageResult& page, bool smallType = false);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_LOOK_ALIKES_H_
