#include <climits>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/exception.h"
#include "neuralnet/file.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/layer.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/simple_neuron.h"

namespace vadov {
namespace {

// Messages of the reader name the constructor, whatever class is being read.
const std::string kPrefix = std::string("MultiLayerNetwork") + "::" + "MultiLayerNetwork";

[[noreturn]] void fileError(const char* text) {
  throw Exception(kPrefix + "() - Error in file. " + text);
}

}  // namespace

MultiLayerNetwork::MultiLayerNetwork(const char* fileName)
    : MultiLayerNetwork(fileName, INT_MAX, std::string()) {}

MultiLayerNetwork::MultiLayerNetwork(const char* fileName, int layerLimit,
                                     const std::string& overLimitMessage)
    : Network(0, 0) {
  try {
    readFile(fileName, layerLimit, overLimitMessage);
  } catch (...) {
    destroyLayers();
    throw;
  }
}

void MultiLayerNetwork::readFile(const char* fileName, int layerLimit,
                                 const std::string& overLimitMessage) {
  File file;
  try {
    file.open(fileName);
  } catch (const Exception& e) {
    throw Exception(kPrefix + "() - " + e.getMessage());
  }
  if (file.readWord() != "MultiLayerNetwork") {
    throw Exception(kPrefix + "() - File supplied is not about this type of network.");
  }

  int divisor = MAX_LAYER_SIZE;
  // A layer size must fit the labels of both the file and this network.
  auto checkSize = [&divisor](int size) {
    if (size < 0) fileError("Negative layer size.");
    if (size > divisor) fileError("Layer size above MAX_LAYER_SIZE.");
  };

  bool connections = false;
  while (!file.eof()) {
    const std::string word = file.readWord();
    if (word == "INPUTS") {
      const int inputs = file.readInt();
      if (!layers_.empty()) fileError("INPUTS appears more than once.");
      checkSize(inputs);
      inputCount_ = inputs;
      auto input = std::make_unique<InputLayer>(0, inputs);
      layers_.push_back(input.get());
      input.release();
    } else if (word == "OUTPUTS") {
      outputCount_ = file.readInt();
    } else if (word == "MAX_LAYER_SIZE") {
      divisor = file.readInt();
      if (divisor <= 0) fileError("MAX_LAYER_SIZE must be greater than 0.");
      for (const Layer* layer : layers_) checkSize(layer->getSize());
    } else if (word == "SIZE") {
      const int size = file.readInt();
      if (layers_.empty()) fileError("SIZE comes before INPUTS.");
      if (layerCount_ >= layerLimit) throw Exception(overLimitMessage);
      checkSize(size);
      MultiLayerNetwork::addLayer(size);  // not the override: a TwoLayerNetwork refuses it
    } else if (word == "Biases") {
      if (layers_.empty()) fileError("Biases comes before INPUTS.");
      for (int l = 1; l <= layerCount_; ++l) {
        const Layer* layer = layers_[l];
        for (int n = 0; n < layer->getSize() && !file.eof(); ++n) {
          static_cast<SimpleNeuron*>(layer->getNeuron(n))->setBias(file.readDouble());
        }
      }
    } else if (word == "BEGIN_META_DATA") {
      std::string text;
      // The end of the input ends the block too.
      while (!file.eof()) {
        const std::string line = file.readLine();
        if (line.find("END_META_DATA") != std::string::npos) break;
        text += line;
        text += '\n';
      }
      if (!text.empty()) text.pop_back();
      setMetaData(text);
    } else if (word == "Connections") {
      if (layers_.empty()) fileError("Connections comes before INPUTS.");
      connections = true;
      break;
    } else {
      std::cerr << kPrefix << "() - Unrecognized token (" << word << "). Ignoring." << '\n';
    }
  }
  if (layers_.empty()) fileError("INPUTS is missing.");

  const int layers = layerCount_;
  // Per neuron, the highest source position linked into it so far: a file that lists each
  // neuron's sources in order (as the writer does) needs no search for an earlier link.
  std::vector<std::vector<int>> highestSource(layers + 1);
  for (int l = 1; l <= layers; ++l) highestSource[l].assign(layers_[l]->getSize(), -1);
  while (connections && !file.eof()) {
    int a = 0;
    int b = 0;
    double weight = 0.0;
    if (!file.readConnection(a, b, weight)) {
      a = file.readInt();
      file.readChar();
      b = file.readInt();
      file.readChar();
      weight = file.readDouble();
    }
    const int la = a / divisor;
    const int na = a % divisor;
    const int lb = b / divisor;
    const int nb = b % divisor;
    if (la < 0 || lb <= 0 || la >= layers || lb > layers) {
      throw Exception(kPrefix +
                      "() - Error in file. Label of neuron corresponds to an invalid layer.");
    }
    if (lb - la != 1) {
      throw Exception(kPrefix + "() - Error in file. Connection not betwen ith and (i+1)th layer.");
    }
    if (na >= layers_[la]->getSize() || nb >= layers_[lb]->getSize()) {
      throw Exception(kPrefix + "() - Error in file. There aren't that many neurons in the layer.");
    }
    if (nb >= 0 && na > highestSource[lb][nb]) {
      highestSource[lb][nb] = na;
      static_cast<SimpleNeuron*>(layers_[lb]->getNeuron(nb))
          ->appendLink(layers_[la]->getNeuron(na), weight);
    } else {
      connect(la, na, nb, weight);  // replaces an earlier link, or refuses a bad position
    }
  }
  file.close();
}

}  // namespace vadov
