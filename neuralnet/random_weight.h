// Initial link weights from the library's own generator, so that every build on every
// platform draws the same sequence.
#ifndef QUILLMARK_NEURALNET_RANDOM_WEIGHT_H_
#define QUILLMARK_NEURALNET_RANDOM_WEIGHT_H_

#include <cstdint>

namespace vadov {

// (r - 16383.5) / 32767 for the next 15-bit value r: a value in [-0.5, 0.5].
double randomWeight();

// The generator state; 1 in a fresh process. The library never seeds on its own.
void setRandomSeed(std::uint32_t state);

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_RANDOM_WEIGHT_H_
