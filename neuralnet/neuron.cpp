#include "neuralnet/neuron.h"

#include <cstdio>

#include "neuralnet/activation.h"
#include "neuralnet/link.h"

namespace vadov {

Neuron::Neuron(int label) : label_(label), activationFunction_(identity) {}

Neuron::~Neuron() {
  // Each link takes itself out of the neighbour's list; our own lists are taken out of the
  // way first so that no erase has to shift what remains of them.
  std::vector<Link*> inputs;
  inputs.swap(inputLinks_);
  for (Link* link : inputs) delete link;
  std::vector<Link*> outputs;
  outputs.swap(outputLinks_);
  for (Link* link : outputs) delete link;
}

double Neuron::getActivation() {
  calculateOutput();
  return activation_;
}

double Neuron::getOutput() {
  calculateOutput();
  return output_;
}

double Neuron::getError() {
  calculateError();
  return error_;
}

int Neuron::getLabel() const {
  return label_;
}

int Neuron::getInputCount() const {
  return static_cast<int>(inputLinks_.size());
}

int Neuron::getOutputCount() const {
  return static_cast<int>(outputLinks_.size());
}

void Neuron::invalidateOutputCache() {
  // A stale neuron has only stale neurons downstream, so the walk stops here.
  if (!outputValid_) return;
  outputValid_ = false;
  // A stale neighbour needs no call: everything beyond it is stale already.
  for (Link* link : outputLinks_) {
    Neuron* destination = link->getDestination();
    if (destination->outputValid_) destination->invalidateOutputCache();
  }
}

void Neuron::invalidateErrorCache() {
  if (!errorValid_) return;
  errorValid_ = false;
  for (Link* link : inputLinks_) {
    Neuron* source = link->getSource();
    if (source->errorValid_) source->invalidateErrorCache();
  }
}

int Neuron::getWeights(std::vector<int>& labels, std::vector<double>& weights) const {
  labels.clear();
  weights.clear();
  for (const Link* link : inputLinks_) {
    labels.push_back(link->getSource()->getLabel());
    weights.push_back(link->getWeight());
  }
  return getInputCount();
}

void Neuron::disconnect(Neuron* from) {
  invalidateOutputCache();
  from->invalidateErrorCache();
  // connect keeps at most one link per pair of neurons, so the shorter list finds it.
  Link* found = nullptr;
  if (from->outputLinks_.size() < inputLinks_.size()) {
    for (Link* link : from->outputLinks_) {
      if (link->getDestination() == this) {
        found = link;
        break;
      }
    }
  } else {
    for (Link* link : inputLinks_) {
      if (link->getSource() == from) {
        found = link;
        break;
      }
    }
  }
  delete found;
  invalidateOutputCache();
}

double Neuron::getWeight(Neuron* from) const {
  for (const Link* link : inputLinks_) {
    if (link->getSource() == from) return link->getWeight();
  }
  return 0.0;
}

void Neuron::reserveLinks(std::size_t inputs, std::size_t outputs) {
  inputLinks_.reserve(inputs);
  outputLinks_.reserve(outputs);
}

std::string Neuron::toString() const {
  char piece[1000];
  std::string text;
  std::snprintf(piece, sizeof piece, "%s(%d)\n", getClassName(), label_);
  text += piece;
  std::snprintf(piece, sizeof piece, "- Inputs  : %d\n", getInputCount());
  text += piece;
  if (!inputLinks_.empty()) {
    text += "  (source,weight)      = ";
    for (const Link* link : inputLinks_) {
      std::snprintf(piece, sizeof piece, "(%d,%f) ", link->getSource()->getLabel(),
                    link->getWeight());
      text += piece;
    }
    text += "\n";
  }
  std::snprintf(piece, sizeof piece, "- Outputs : %d\n", getOutputCount());
  text += piece;
  if (!outputLinks_.empty()) {
    text += "  (destination,weight) = ";
    for (const Link* link : outputLinks_) {
      std::snprintf(piece, sizeof piece, "(%d,%f) ", link->getDestination()->getLabel(),
                    link->getWeight());
      text += piece;
    }
    text += "\n";
  }
  return text;
}

}  // namespace vadov
