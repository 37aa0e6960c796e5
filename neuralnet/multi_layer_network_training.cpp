/*
 * Trains the network one pair at a time: inputs go to the input layer, desired values to the
 * output neurons, and weights move before the next pair is fetched. FastPath gets the first try,
 * and the neuron-by-neuron loop runs only when it returns false. An Exception raised on either
 * path gets the class name put in front, except the one for an incompatible set.
 */
#include <iostream>
#include <string>

#include "neuralnet/exception.h"
#include "neuralnet/fast_path.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/layer.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/simple_neuron.h"
#include "neuralnet/training_set.h"

namespace vadov {

// Counts below 1 are stored as 1, so -3 becomes 1.
void MultiLayerNetwork::setTrainingThreads(int threads) {
  trainingThreads_ = threads < 1 ? 1 : threads;
}

int MultiLayerNetwork::getTrainingThreads() const {
  return trainingThreads_;
}

void MultiLayerNetwork::train(TrainingSet& set, int epochs, double learningRate, double momentum) {
  train(set, epochs, learningRate, momentum, false);
}

void MultiLayerNetwork::train(TrainingSet& set, int epochs, double learningRate, double momentum,
                              bool verbose) {
  // Built ahead of the try block because the handler recognises a refused pair by comparing this
  // text.
  const std::string incompatible = incompatibleSetMessage();
  if (set.getInputSize() != getInputCount() || set.getOutputSize() != getOutputCount()) {
    throw Exception(incompatible);
  }
  try {
    if (FastPath::train(*this, set, epochs, learningRate, momentum, verbose)) return;

    const int outputs = getOutputCount();
    const Layer* outputLayer = layers_[layerCount_];
    for (int epoch = 0; epoch < epochs; ++epoch) {
      if (verbose) std::cerr << "Begin epoch " << epoch << std::endl;
      Vector input;
      Vector desired;
      set.initialize();
      while (!set.epochOver()) {
        set.getNextPair(input, desired);
        // The sizes the set declares don't bound this vector; a shorter one would make desired[i]
        // read past its end, while extra values are ignored.
        if (static_cast<int>(desired.size()) < outputs) throw Exception(incompatible);
        inputLayer()->setInput(input);
        for (int i = 0; i < outputs; ++i) {
          static_cast<SimpleNeuron*>(outputLayer->getNeuron(i))->setDesiredOutput(desired[i]);
        }
        // Every change of the pair is computed before any weight moves.
        for (int l = layerCount_; l >= 1; --l) {
          const Layer* layer = layers_[l];
          for (int j = 0; j < layer->getSize(); ++j) {
            static_cast<SimpleNeuron*>(layer->getNeuron(j))
                ->calculateNewWeights(learningRate, momentum);
          }
        }
        // Layer 0 is the input layer, so both passes leave it out.
        for (int l = 1; l <= layerCount_; ++l) {
          const Layer* layer = layers_[l];
          for (int j = 0; j < layer->getSize(); ++j) {
            static_cast<SimpleNeuron*>(layer->getNeuron(j))->update();
          }
        }
      }
    }
  } catch (const Exception& e) {
    if (e.getMessage() == incompatible) throw;  // a refused pair is not wrapped again
    throw Exception(std::string(getClassName()) + "::train() - " + e.getMessage());
  }
}

}  // namespace vadov
