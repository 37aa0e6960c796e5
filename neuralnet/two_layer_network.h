// A multi-layer network fixed at one hidden and one output layer.
#ifndef QUILLMARK_NEURALNET_TWO_LAYER_NETWORK_H_
#define QUILLMARK_NEURALNET_TWO_LAYER_NETWORK_H_

#include "neuralnet/multi_layer_network.h"

namespace vadov {

class TwoLayerNetwork : public MultiLayerNetwork {
 public:
  // Unconnected; every neuron has a bias of 0.
  TwoLayerNetwork(int inputs, int hidden, int outputs);
  // Reads a network file and requires exactly two layers after the input layer; a third is
  // refused as soon as the file declares it.
  explicit TwoLayerNetwork(const char* fileName);
  ~TwoLayerNetwork() override;

  const char* getClassName() const override;
  // Always refuses: the shape is fixed.
  void addLayer(int size) override;

  virtual void connectInputToHidden(int inputNeuron, int hiddenNeuron, double weight);
  virtual void connectInputToHidden(int inputNeuron, int hiddenNeuron);
  virtual void connectHiddenToOutput(int hiddenNeuron, int outputNeuron, double weight);
  virtual void connectHiddenToOutput(int hiddenNeuron, int outputNeuron);
  // Fully connects both stages with random weights, input to hidden first.
  virtual void connectAll();
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_TWO_LAYER_NETWORK_H_
