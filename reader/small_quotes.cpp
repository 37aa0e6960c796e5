/*
 * Scales the two-page-pixel limit to the enlarged page: at 3 times, a one-component box 6 columns
 * wide passes and one of 7 fails.
 */
#include "reader/small_quotes.h"

namespace quillmark {
namespace reader {

bool isSingleTick(const Box& box, int components, int enlargement) {
  return enlargement > 1 && components == 1 && box.width() <= 2 * enlargement;
}

}  // namespace reader
}  // namespace quillmark
