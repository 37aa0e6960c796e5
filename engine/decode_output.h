// Picks the recognised character from the network's outputs.
#ifndef QUILLMARK_ENGINE_DECODE_OUTPUT_H_
#define QUILLMARK_ENGINE_DECODE_OUTPUT_H_

#include "neuralnet/common.h"

namespace quillmark {

// Among outputs 0 to 79 strictly between 0.3 and 0.95, the one nearest to 0.9 (the lower
// index on a tie) gives the character; with none, '~'. Missing outputs of a shorter
// vector are no candidates; outputs past 79 are ignored.
char DecodeOutput(vadov::Vector outputs);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_DECODE_OUTPUT_H_
