// Helpers shared by the vadov tests: a scratch folder, whole-file access, exception
// messages and a network's weights.
#ifndef QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_
#define QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "neuralnet/exception.h"
#include "neuralnet/layer.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/simple_neuron.h"
#include "tests/support/temp_folder.h"

namespace vadov_test {

using ScratchDir = quillmark::testing_support::TempFolder;
using quillmark::testing_support::readFile;
using quillmark::testing_support::writeFile;

// The message of the vadov::Exception that `body` throws; fails the test when it throws
// nothing.
template <typename Body>
std::string messageOf(Body body) {
  try {
    body();
  } catch (const vadov::Exception& e) {
    return e.getMessage();
  }
  ADD_FAILURE() << "no vadov::Exception thrown";
  return std::string();
}

// The weight of the link from neuron `from` of `layer` to neuron `to` of the layer above.
inline double weightOf(const vadov::MultiLayerNetwork& net, int layer, int from, int to) {
  return net.getLayer(layer + 1)->getNeuron(to)->getWeight(net.getLayer(layer)->getNeuron(from));
}

inline double biasOf(const vadov::MultiLayerNetwork& net, int layer, int neuron) {
  return static_cast<const vadov::SimpleNeuron*>(net.getLayer(layer)->getNeuron(neuron))->getBias();
}

}  // namespace vadov_test

#endif  // QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_
