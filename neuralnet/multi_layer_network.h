// A feed-forward network: an input layer and any number of layers of biased sigmoid
// neurons, trained by backpropagation with momentum, stored in the vadov network file.
#ifndef QUILLMARK_NEURALNET_MULTI_LAYER_NETWORK_H_
#define QUILLMARK_NEURALNET_MULTI_LAYER_NETWORK_H_

#include <memory>
#include <string>
#include <vector>

#include "neuralnet/common.h"
#include "neuralnet/network.h"

namespace vadov {

class InputLayer;
class Layer;
class TrainingSet;
namespace detail {
class LinkBlock;
}

class MultiLayerNetwork : public Network {
 public:
  // A network of `inputs` input neurons and no further layer.
  explicit MultiLayerNetwork(int inputs);
  // Reads a network file. On Linux a file longer than 64 KB is parsed with the help of one
  // more thread for the length of the call; the network is the same as on one.
  explicit MultiLayerNetwork(const char* fileName);
  ~MultiLayerNetwork() override;

  MultiLayerNetwork(const MultiLayerNetwork&) = delete;
  MultiLayerNetwork& operator=(const MultiLayerNetwork&) = delete;

  using Network::getOutput;
  // The outputs of the last layer for `input`.
  Vector getOutput(const Vector& input) override;
  const char* getClassName() const override;
  // Replaces the file only once the whole network is written.
  void save(const char* fileName) const override;

  // Appends an unconnected layer of `size` neurons with bias 0 (0 to MAX_LAYER_SIZE).
  virtual void addLayer(int size);
  // Links every neuron of layer sourceLayer to every neuron of the next, random weights.
  virtual void connectLayer(int sourceLayer);
  virtual void connect(int sourceLayer, int sourceNeuron, int destinationNeuron, double weight);
  virtual void connect(int sourceLayer, int sourceNeuron, int destinationNeuron);
  virtual void setBias(int layer, int neuron, double bias);
  // Layers after the input layer; also the index of the output layer.
  virtual int getLayerCount() const;
  // Online backpropagation with momentum; verbose writes "Begin epoch " lines to stderr.
  virtual void train(TrainingSet& set, int epochs, double learningRate, double momentum,
                     bool verbose);
  virtual void train(TrainingSet& set, int epochs, double learningRate, double momentum);
  virtual void setActivationFunction(int layer, ActivationFunction function,
                                     ActivationFunction derivative);

  // Threads train uses for a network of the ordinary form (fully connected layer by layer, one
  // activation function per layer); 1 by default. The results are the same bit for bit for
  // every number; a small network trains on fewer threads than asked, as they would not pay,
  // and every few tens of thousands of presentations train times a few hundred on one thread
  // and goes on with the faster (a busy machine can make the threads slower). Values below 1
  // count as 1. train starts and ends its threads within the call. On Windows training always
  // runs on the calling thread.
  void setTrainingThreads(int threads);
  int getTrainingThreads() const;

  // Layer 0 is the input layer; throws for an index outside 0 to getLayerCount().
  const Layer* getLayer(int index) const;

  // The message of a training set (or pair) that does not fit the network.
  std::string incompatibleSetMessage() const;

 protected:
  // Reads a network file, refusing with `overLimitMessage` as soon as the file declares more
  // than `layerLimit` layers after the input layer, before any of them is built.
  MultiLayerNetwork(const char* fileName, int layerLimit, const std::string& overLimitMessage);

 private:
  friend class FastPath;

  InputLayer* inputLayer() const;
  void readFile(const char* fileName, int layerLimit, const std::string& overLimitMessage);
  void destroyLayers();

  int layerCount_ = 0;
  int trainingThreads_ = 1;
  std::vector<Layer*> layers_;              // owned; index 0 is the InputLayer
  detail::LinkBlock* linkBlock_ = nullptr;  // the links read from a file; dropped with the layers
  std::shared_ptr<void> fastPathCache_;     // FastPath's packed copy for getOutput
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_MULTI_LAYER_NETWORK_H_
