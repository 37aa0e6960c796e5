// Columns of text: a page set in two or more columns has lines that run across the gutter,
// and read row by row its columns' sentences interleave. A gutter is a blank at least
// kLeastGutter x-heights wide that lines one after another share (three or more, the
// blank's columns common to all of them); where the lines on both sides of it hold
// prose (kLeastColumnGlyphs glyphs a line on average on each side: a table's cells hold
// a few words, a newspaper's narrow column more), each line is split at it, and the lines of the
// block are read column by column: the left column's lines top to bottom, then the right's. Lines
// next to the block that stand wholly on one side of the gutter (a column's short last line) belong
// to that column, and a column that holds columns of its own (a page of three) is split again.
// Lines elsewhere keep their order.
//
// Pure; thread-safe; throws only std::bad_alloc.
#ifndef QUILLMARK_READER_TEXT_COLUMNS_H_
#define QUILLMARK_READER_TEXT_COLUMNS_H_

#include "reader/page_layout.h"

namespace quillmark {
namespace reader {

constexpr double kLeastGutter = 2.5;
constexpr int kLeastGutterLines = 3;
constexpr int kLeastColumnGlyphs = 16;

// `layout`'s lines in reading order, lines across a gutter split there.
void splitTextColumns(PageLayout& layout);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_TEXT_COLUMNS_H_
