/*
 * Builds a layer that accepts only input neurons and feeds values from outside into them. The
 * constructor and addNeuron go through one type check, which is what lets setInput cast each
 * stored neuron without testing it again. The vector form of setInput compares lengths and then
 * hands over to the pointer form, which checks nothing and relies on its caller for the count.
 */
#include "neuralnet/input_layer.h"

#include <cstring>
#include <memory>
#include <string>

#include "neuralnet/exception.h"
#include "neuralnet/input_neuron.h"

namespace vadov {

InputLayer::InputLayer(int label, int size) : Layer(label) {
  // Labels stay unique, and files readable, only up to MAX_LAYER_SIZE neurons.
  if (size < 0 || size > MAX_LAYER_SIZE) {
    throw Exception(
        "InputLayer::InputLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)");
  }
  neurons_.reserve(size);
  for (int n = 0; n < size; ++n) {
    // With MAX_LAYER_SIZE at 1000, label 2 and n = 5 give 2005.
    auto neuron = std::make_unique<InputNeuron>(label * MAX_LAYER_SIZE + n);
    addNeuron(neuron.get());
    // Released only after the layer has stored it; if addNeuron throws, the unique_ptr still frees
    // the neuron.
    neuron.release();
  }
}

InputLayer::~InputLayer() = default;

void InputLayer::addNeuron(Neuron* neuron) {
  // The name decides; the cast only keeps setInput safe from impostors.
  if (std::strcmp(neuron->getClassName(), "InputNeuron") != 0 ||
      dynamic_cast<InputNeuron*>(neuron) == nullptr) {
    throw Exception(std::string(getClassName()) +
                    "::addNeuron() - Neuron added is not an InputNeuron");
  }
  Layer::addNeuron(neuron);
}

const char* InputLayer::getClassName() const {
  return "InputLayer";
}

void InputLayer::setInput(const double* values) {
  for (int n = 0; n < size_; ++n) static_cast<InputNeuron*>(neurons_[n])->setValue(values[n]);
}

void InputLayer::setInput(const Vector& values) {
  if (static_cast<int>(values.size()) != size_) {
    throw Exception(std::string(getClassName()) +
                    "::setInput() - Input vector provided has different size than size of layer");
  }
  setInput(values.data());
}

}  // namespace vadov
