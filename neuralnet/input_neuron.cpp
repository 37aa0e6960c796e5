/*
 * Holds a value given from outside, so calculateOutput and calculateError have nothing to compute
 * and merely mark the stored results as current.
 */
#include "neuralnet/input_neuron.h"

namespace vadov {

InputNeuron::InputNeuron(int label) : Neuron(label) {}

InputNeuron::~InputNeuron() = default;

void InputNeuron::calculateOutput() {
  outputValid_ = true;
}

void InputNeuron::calculateError() {
  errorValid_ = true;
}

std::string InputNeuron::toString() const {
  return "Input" + Neuron::toString();
}

const char* InputNeuron::getClassName() const {
  return "InputNeuron";
}

void InputNeuron::setValue(double value) {
  activation_ = value;
  output_ = value;
  // Must precede calculateOutput, which marks this neuron valid again while those downstream stay
  // stale.
  invalidateOutputCache();
  calculateOutput();
}

}  // namespace vadov
