/*
 * Computes a neuron's output and error term on demand and turns the error into changes of weights
 * and bias. Outputs are pulled recursively from the sources of the input links, errors from the
 * destinations of the output links, and both stay cached until a change marks them stale. In a
 * training step setDesiredOutput comes first, on the output neurons; calculateNewWeights must then
 * run on all neurons before update runs on one, or errors would be drawn from a mix of old and new
 * weights.
 */
#include "neuralnet/simple_neuron.h"

#include <cstdio>
#include <memory>
#include <string>

#include "neuralnet/activation.h"
#include "neuralnet/exception.h"
#include "neuralnet/link.h"
#include "neuralnet/random_weight.h"

namespace vadov {

SimpleNeuron::SimpleNeuron(int label, bool hasBias)
    : Neuron(label), hasBias_(hasBias), derivative_(sigmoidDerivative) {
  activationFunction_ = sigmoid;
}

SimpleNeuron::~SimpleNeuron() = default;

void SimpleNeuron::calculateOutput() {
  if (outputValid_) return;
  // The sum order (links in order, bias last) fixes the floating-point result.
  activation_ = 0.0;
  for (Link* link : inputLinks_) activation_ += link->getWeight() * link->getSource()->getOutput();
  if (hasBias_) activation_ += bias_;
  output_ = activationFunction_(activation_);
  outputValid_ = true;
}

void SimpleNeuron::calculateError() {
  if (outputLinks_.empty()) {
    // An output neuron keeps what setDesiredOutput gave it.
    errorValid_ = true;
    return;
  }
  if (errorValid_) return;
  error_ = 0.0;
  for (Link* link : outputLinks_) error_ += link->getWeight() * link->getDestination()->getError();
  // The slope is taken at the net input, not at the output: with sigmoid, an activation of 0 and a
  // summed error of 0.4 give 0.25 * 0.4 = 0.1.
  error_ = derivative_(getActivation()) * error_;
  errorValid_ = true;
}

std::string SimpleNeuron::toString() const {
  std::string text = Neuron::toString();
  if (hasBias_) {
    char piece[1000];
    // %f writes out all integer digits, over 300 for the largest doubles, hence the roomy buffer.
    std::snprintf(piece, sizeof piece, "- Bias = %f\n", bias_);
    text += piece;
  }
  return text;
}

const char* SimpleNeuron::getClassName() const {
  return "SimpleNeuron";
}

void SimpleNeuron::setBias(double bias) {
  if (!hasBias_)
    throw Exception("SimpleNeuron::setBias() - This neuron isn't supposed to have a bias");
  bias_ = bias;
  invalidateOutputCache();
}

bool SimpleNeuron::hasBias() const {
  return hasBias_;
}

double SimpleNeuron::getBias() const {
  return bias_;
}

void SimpleNeuron::removeBias() {
  bias_ = 0.0;
  hasBias_ = false;
  invalidateOutputCache();
  invalidateErrorCache();
}

void SimpleNeuron::setDesiredOutput(double desired) {
  if (!outputLinks_.empty()) {
    throw Exception(std::string(getClassName()) +
                    "::setDesiredOutput() - Called for a non-output neuron");
  }
  invalidateErrorCache();
  const double slope = derivative_(getActivation());
  error_ = (desired - getOutput()) * slope;
  // Without output links this only marks the stored error valid. With sigmoid, activation 0 and a
  // desired 1, that error is (1 - 0.5) * 0.25 = 0.125.
  calculateError();
}

void SimpleNeuron::setActivationFunction(ActivationFunction function,
                                         ActivationFunction derivative) {
  activationFunction_ = function;
  derivative_ = derivative;
  invalidateOutputCache();
  invalidateErrorCache();
}

void SimpleNeuron::connect(Neuron* from, double weight) {
  // Owned here until both lists hold it; a link deleted half entered takes itself out.
  auto link = std::make_unique<Link>(this, from, weight);
  disconnect(from);  // never two links from the same source
  // A replacement joins at the end, so the order of the sum, and with it the output's last bits,
  // can change.
  inputLinks_.push_back(link.get());
  appendOutputLink(from, link.get());
  link.release();
  invalidateOutputCache();
}

void SimpleNeuron::appendLink(Neuron* from, double weight, detail::LinkBlock* block) {
  // The link's constructor has marked this neuron's output stale already.
  std::unique_ptr<Link> link(new (block) Link(this, from, weight));
  inputLinks_.push_back(link.get());
  appendOutputLink(from, link.get());
  link.release();
}

void SimpleNeuron::connect(Neuron* from) {
  connect(from, randomWeight());
}

void SimpleNeuron::calculateNewWeights(double learningRate, double momentum) {
  if (inputLinks_.empty()) {
    throw Exception(std::string(getClassName()) +
                    "::calculateNewWeights() - Called for a neuron with no inputs");
  }
  for (Link* link : inputLinks_) {
    // Output 0.5, error 0.1, rate 0.2, momentum 0.9 and a previous change of 0.02 give 0.01 +
    // 0.018 = 0.028.
    link->setDeltaWeight(link->getSource()->getOutput() * getError() * learningRate +
                         momentum * link->getPreviousDeltaWeight());
  }
  // The bias learns like a weight on a constant input of 1, but without momentum.
  if (hasBias_) biasDelta_ = getError() * learningRate;
}

void SimpleNeuron::update() {
  for (Link* link : inputLinks_) link->updateWeight();
  if (hasBias_) {
    bias_ += biasDelta_;
    // Cleared so that a repeated update does not add the same change twice.
    biasDelta_ = 0.0;
  }
  invalidateOutputCache();
  invalidateErrorCache();
}

}  // namespace vadov
