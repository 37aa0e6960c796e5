// An optional faster route for training and evaluating networks of the ordinary form.
#ifndef QUILLMARK_NEURALNET_FAST_PATH_H_
#define QUILLMARK_NEURALNET_FAST_PATH_H_

#include "neuralnet/common.h"

namespace vadov {

class MultiLayerNetwork;
class TrainingSet;
namespace detail {
class PackedNetwork;
}

// Both functions return false, having changed nothing, when they cannot handle the
// network; the object path then runs. When they return true the network, the set and the
// standard error stream are exactly as the object path would leave them.
//
// train runs after the compatibility check, inside train's try block: an Exception it
// throws is wrapped with the "::train() - " prefix, except one carrying
// MultiLayerNetwork::incompatibleSetMessage(), which train passes on unchanged (a pair whose
// output vector is shorter than the output count).
// getOutput runs after the no-output-layer check; it must refuse (or fail identically on)
// an input of the wrong length.
class FastPath {
 public:
  static bool train(MultiLayerNetwork& net, TrainingSet& set, int epochs, double learningRate,
                    double momentum, bool verbose);
  static bool getOutput(MultiLayerNetwork& net, const Vector& input, Vector& output);
  // The weights and biases of a network of the ordinary form, packed afresh into `packed`;
  // false for any other network. The network is not changed.
  static bool pack(const MultiLayerNetwork& net, detail::PackedNetwork& packed);

  // Deletes every link of the network at once, before its layers go: each neuron's lists are
  // emptied first, so that no link is searched for and erased from them one by one (a shift
  // of the rest of a list per link). Never throws; without memory for its list it leaves the
  // links to the neurons.
  static void dropLinks(MultiLayerNetwork& net) noexcept;

  // On by default; tests and benchmarks switch it off to run the object path.
  static void setEnabled(bool enabled);
  static bool isEnabled();

 private:
  struct Access;  // fast_path.cpp: the library internals the fast route reads and writes
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_FAST_PATH_H_
