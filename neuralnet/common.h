// Types and constants shared by the whole vadov library.
#ifndef QUILLMARK_NEURALNET_COMMON_H_
#define QUILLMARK_NEURALNET_COMMON_H_

#include <vector>

namespace vadov {

// Network inputs and outputs, and both halves of a training pair.
using Vector = std::vector<double>;

// A neuron's activation function or its derivative.
using ActivationFunction = double (*)(double);

// Factor of every neuron label (label = MAX_LAYER_SIZE * layer + position) and the
// largest number of neurons a layer may hold.
constexpr int MAX_LAYER_SIZE = 1000;

// File types of TrainingSet::save.
constexpr int TEXT_FILE = 1;
constexpr int BINARY_FILE = 0;

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_COMMON_H_
