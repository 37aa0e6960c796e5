/*
 * Builds a network whose shape is fixed at construction, either from three sizes or from a file,
 * and then closes addLayer() to callers. The connect methods only translate stage names into the
 * layer index the base class expects: 0 for input to hidden, 1 for hidden to output.
 */
#include "neuralnet/two_layer_network.h"

#include <string>

#include "neuralnet/exception.h"

namespace vadov {

TwoLayerNetwork::TwoLayerNetwork(int inputs, int hidden, int outputs) : MultiLayerNetwork(inputs) {
  // The qualified name matters: a plain addLayer() here would reach this class's own override,
  // which throws, and no network could be built.
  MultiLayerNetwork::addLayer(hidden);
  MultiLayerNetwork::addLayer(outputs);
}

namespace {

const std::string kNotTwoLayers = std::string("TwoLayerNetwork") + "::" + "TwoLayerNetwork" +
                                  "() - The network provided doesn't have 2 layers. Use "
                                  "MultiLayerNetwork instead of " +
                                  "TwoLayerNetwork" + ".";

}  // namespace

// A third layer is refused as soon as the file declares it: a file of many layers would
// otherwise be built whole before being refused.
TwoLayerNetwork::TwoLayerNetwork(const char* fileName)
    : MultiLayerNetwork(fileName, 2, kNotTwoLayers) {
  // The limit of 2 handed to the base stops files with too many layers; this check catches those
  // with too few, such as a single layer.
  if (getLayerCount() != 2) throw Exception(kNotTwoLayers);
}

TwoLayerNetwork::~TwoLayerNetwork() = default;

const char* TwoLayerNetwork::getClassName() const {
  return "TwoLayerNetwork";
}

void TwoLayerNetwork::addLayer(int) {
  throw Exception(std::string(getClassName()) + "::addLayer() - " + getClassName() +
                  " is a restricted class. To use addLayer() use a MultiLayerNetwork instead.");
}

void TwoLayerNetwork::connectInputToHidden(int inputNeuron, int hiddenNeuron, double weight) {
  connect(0, inputNeuron, hiddenNeuron, weight);
}

void TwoLayerNetwork::connectInputToHidden(int inputNeuron, int hiddenNeuron) {
  connect(0, inputNeuron, hiddenNeuron);
}

void TwoLayerNetwork::connectHiddenToOutput(int hiddenNeuron, int outputNeuron, double weight) {
  connect(1, hiddenNeuron, outputNeuron, weight);
}

void TwoLayerNetwork::connectHiddenToOutput(int hiddenNeuron, int outputNeuron) {
  connect(1, hiddenNeuron, outputNeuron);
}

void TwoLayerNetwork::connectAll() {
  connectLayer(0);
  connectLayer(1);
}

}  // namespace vadov
