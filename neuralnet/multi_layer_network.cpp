/*
 * Builds a layered network, wires neighbouring layers together and evaluates it. Layers are
 * appended with addLayer and then linked by connectLayer or connect, which reach only from one
 * layer to the next. layers_ holds the input layer at index 0, so layerCount_ is both the number
 * of later layers and the index of the output layer. getOutput tries FastPath first and otherwise
 * lets the neurons evaluate themselves.
 */
#include "neuralnet/multi_layer_network.h"

#include <memory>
#include <string>

#include "neuralnet/exception.h"
#include "neuralnet/fast_path.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/layer.h"
#include "neuralnet/link_block.h"
#include "neuralnet/random_weight.h"
#include "neuralnet/simple_neuron.h"

namespace vadov {

MultiLayerNetwork::MultiLayerNetwork(int inputs) : Network(inputs, 0) {
  auto input = std::make_unique<InputLayer>(0, inputs);
  layers_.push_back(input.get());
  input.release();
}

MultiLayerNetwork::~MultiLayerNetwork() {
  destroyLayers();
}

// Leaves no layers and a null block pointer, so a further call finds nothing to free.
void MultiLayerNetwork::destroyLayers() {
  FastPath::dropLinks(*this);
  for (Layer* layer : layers_) delete layer;
  layers_.clear();
  layerCount_ = 0;
  // Deleting the neurons has already destroyed their links, so the block can go now; should a link
  // still be alive, the block stays until that link is deleted.
  detail::LinkBlock::drop(linkBlock_);
  linkBlock_ = nullptr;
}

InputLayer* MultiLayerNetwork::inputLayer() const {
  return static_cast<InputLayer*>(layers_[0]);
}

const char* MultiLayerNetwork::getClassName() const {
  return "MultiLayerNetwork";
}

std::string MultiLayerNetwork::incompatibleSetMessage() const {
  return std::string(getClassName()) + "::train() - Training set not compatible with the network.";
}

void MultiLayerNetwork::addLayer(int size) {
  if (size < 0 || size > MAX_LAYER_SIZE) {
    throw Exception(std::string(getClassName()) +
                    "::addLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)");
  }
  // The third neuron of the second added layer gets label 2 * 1000 + 2 = 2002.
  const int k = layerCount_ + 1;
  // Owned here until stored, so that running out of memory half way leaks nothing.
  auto layer = std::make_unique<Layer>(k);
  for (int n = 0; n < size; ++n) {
    auto neuron = std::make_unique<SimpleNeuron>(k * MAX_LAYER_SIZE + n, true);
    layer->addNeuron(neuron.get());
    neuron.release();
  }
  layers_.push_back(layer.get());
  layer.release();
  // The counts change only after the layer is stored, so an exception earlier in the method leaves
  // the network as it was.
  layerCount_ = k;
  outputCount_ = size;
}

void MultiLayerNetwork::connectLayer(int sourceLayer) {
  // The last layer has no successor and is refused as a source: with layerCount_ 2, only 0 and 1
  // pass, which keeps sourceLayer + 1 within layers_.
  if (sourceLayer < 0 || sourceLayer >= layerCount_) {
    throw Exception(std::string(getClassName()) +
                    "::connectLayer() - Invalid source layer specified.");
  }
  const Layer* source = layers_[sourceLayer];
  const Layer* destination = layers_[sourceLayer + 1];
  // Links are made destination by destination: two sources and three destinations give six links,
  // the first two both ending at destination 0.
  for (int j = 0; j < destination->getSize(); ++j) {
    auto* to = static_cast<SimpleNeuron*>(destination->getNeuron(j));
    for (int i = 0; i < source->getSize(); ++i) to->connect(source->getNeuron(i));
  }
}

void MultiLayerNetwork::connect(int sourceLayer, int sourceNeuron, int destinationNeuron,
                                double weight) {
  if (sourceLayer < 0 || sourceLayer >= layerCount_) {
    throw Exception(std::string(getClassName()) + "::connect() - Invalid source layer specified.");
  }
  // A bad neuron index is caught here and thrown again with this method's name in front, as in
  // "MultiLayerNetwork::connect() - Layer::getNeuron() - Invalid index specified".
  try {
    auto* to = static_cast<SimpleNeuron*>(layers_[sourceLayer + 1]->getNeuron(destinationNeuron));
    Neuron* from = layers_[sourceLayer]->getNeuron(sourceNeuron);
    to->connect(from, weight);
  } catch (const Exception& e) {
    throw Exception(std::string(getClassName()) + "::connect() - " + e.getMessage());
  }
}

void MultiLayerNetwork::connect(int sourceLayer, int sourceNeuron, int destinationNeuron) {
  // Drawn before the indices are checked, so a refused call draws a weight too.
  const double weight = randomWeight();
  connect(sourceLayer, sourceNeuron, destinationNeuron, weight);
}

void MultiLayerNetwork::setBias(int layer, int neuron, double bias) {
  // Layer 0 is excluded because its neurons are InputNeurons, and the cast below needs
  // SimpleNeurons.
  if (layer < 1 || layer > layerCount_) {
    throw Exception(std::string(getClassName()) + "::setBias() - Invalid layer specified.");
  }
  try {
    static_cast<SimpleNeuron*>(layers_[layer]->getNeuron(neuron))->setBias(bias);
  } catch (const Exception& e) {
    throw Exception(std::string(getClassName()) + "::setBias() - " + e.getMessage());
  }
}

int MultiLayerNetwork::getLayerCount() const {
  return layerCount_;
}

void MultiLayerNetwork::setActivationFunction(int layer, ActivationFunction function,
                                              ActivationFunction derivative) {
  if (layer < 1 || layer > layerCount_) {
    throw Exception(std::string(getClassName()) +
                    "::setActivationFunction() - Invalid layer provided");
  }
  const Layer* target = layers_[layer];
  for (int n = 0; n < target->getSize(); ++n) {
    static_cast<SimpleNeuron*>(target->getNeuron(n))->setActivationFunction(function, derivative);
  }
}

const Layer* MultiLayerNetwork::getLayer(int index) const {
  if (index < 0 || index >= static_cast<int>(layers_.size())) {
    throw Exception(std::string(getClassName()) + "::getLayer() - Invalid layer specified.");
  }
  return layers_[index];
}

Vector MultiLayerNetwork::getOutput(const Vector& input) {
  // Without this check, index layerCount_ would be the input layer itself.
  if (layerCount_ == 0) {
    throw Exception(std::string(getClassName()) + "::getOutput() - There is no output layer");
  }
  Vector output;
  // A false result means the fast path did not answer, and the neurons are evaluated one by one
  // instead.
  if (FastPath::getOutput(*this, input, output)) return output;

  inputLayer()->setInput(input);  // a length mismatch keeps the input layer's message
  try {
    // setInput has marked the neurons downstream stale, so asking the last layer for its outputs
    // pulls fresh values through the links.
    return layers_[layerCount_]->getOutput();
  } catch (const Exception& e) {
    throw Exception(std::string(getClassName()) + "::getOutput() - " + e.getMessage());
  }
}

}  // namespace vadov
