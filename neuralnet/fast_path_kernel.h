// Dense arithmetic behind FastPath: a network of the ordinary form packed into arrays.
// Every sum runs over the same terms in the same order as the neurons and links compute
// it; only independent neurons are computed side by side.
#ifndef QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_
#define QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_

#include <vector>

#include "neuralnet/common.h"

namespace vadov {
namespace detail {

// One layer after the input layer. Weights are kept source by source: weight[i * stride + j]
// is the link from neuron i of the layer below to neuron j, so that one source's links to
// all neurons of the layer lie side by side.
struct PackedLayer {
  int sources = 0;
  int size = 0;
  int stride = 0;  // size rounded up to even; the padding lanes are never read back
  ActivationFunction function = nullptr;
  ActivationFunction derivative = nullptr;
  std::vector<double> weight;          // sources * stride
  std::vector<double> previous;        // previous changes, same layout
  std::vector<double> bias;            // stride; 0 where the neuron has no bias
  std::vector<unsigned char> hasBias;  // size
  // The values of two presentations: the pair in hand and the next one, evaluated on the
  // moved weights in the same sweep.
  std::vector<double> activation[2];
  std::vector<double> output[2];
  std::vector<double> error;      // stride, padding 0
  std::vector<double> errorRate;  // error * learningRate (the bias change)
  std::vector<double> zeroRate;   // (0.0 * error) * learningRate

  void resize(int sourceCount, int neuronCount);
};

class PackedNetwork {
 public:
  std::vector<PackedLayer> layers;  // layers[0] is the network's layer 1
  int current = 0;                  // value set holding the pair in hand

  // Evaluates `input` on the present weights into value set `slot`.
  void forward(const double* input, int slot);
  // Error terms of the current pair for every layer, top down.
  void computeErrors(const double* desired);
  // Applies the changes of the current pair, whose input was `input`. With a `nextInput`,
  // evaluates it on the moved weights in the same sweep and makes it the current pair.
  void update(const double* input, const double* nextInput, double learningRate, double momentum);

  const double* outputOf(int layer) const { return layers[layer].output[current].data(); }
};

}  // namespace detail
}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_FAST_PATH_KERNEL_H_
