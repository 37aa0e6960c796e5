/*
 * Keeps neurons in the order they were added and deletes them when the layer goes. Index checks
 * and messages use the virtual getClassName, so a derived layer reports its own name.
 */
#include "neuralnet/layer.h"

#include <string>

#include "neuralnet/exception.h"
#include "neuralnet/neuron.h"

namespace vadov {

Layer::Layer(int label) : label_(label) {}

Layer::~Layer() {
  for (Neuron* neuron : neurons_) delete neuron;
}

int Layer::getLabel() const {
  return label_;
}

int Layer::getSize() const {
  return size_;
}

void Layer::addNeuron(Neuron* neuron) {
  // Stored before it is counted: if push_back throws, size_ still matches the vector and the
  // neuron is not taken.
  neurons_.push_back(neuron);
  ++size_;
}

Neuron* Layer::getNeuron(int index) const {
  if (index < 0 || index >= size_) {
    throw Exception(std::string(getClassName()) + "::getNeuron() - Invalid index specified");
  }
  return neurons_[index];
}

Vector Layer::getActivation() const {
  Vector values;
  values.reserve(neurons_.size());
  for (Neuron* neuron : neurons_) values.push_back(neuron->getActivation());
  return values;
}

Vector Layer::getOutput() const {
  Vector values;
  values.reserve(neurons_.size());
  for (Neuron* neuron : neurons_) values.push_back(neuron->getOutput());
  return values;
}

const char* Layer::getClassName() const {
  return "Layer";
}

}  // namespace vadov
