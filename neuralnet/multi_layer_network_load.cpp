#include <algorithm>
#include <climits>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/exception.h"
#include "neuralnet/file.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/layer.h"
#include "neuralnet/link_block.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/network_file_walk.h"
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

  struct Sink {
    MultiLayerNetwork& net;
    int layerLimit;
    const std::string& overLimitMessage;
    int divisor = MAX_LAYER_SIZE;

    // A layer size must fit the labels of both the file and this network.
    void checkSize(int size) const {
      if (size < 0) fileError("Negative layer size.");
      if (size > divisor) fileError("Layer size above MAX_LAYER_SIZE.");
    }

    bool inputs(int inputs) {
      if (!net.layers_.empty()) fileError("INPUTS appears more than once.");
      checkSize(inputs);
      net.inputCount_ = inputs;
      auto input = std::make_unique<InputLayer>(0, inputs);
      net.layers_.push_back(input.get());
      input.release();
      return true;
    }
    bool outputs(int outputs) {
      net.outputCount_ = outputs;
      return true;
    }
    bool maxLayerSize(int size) {
      divisor = size;
      if (divisor <= 0) fileError("MAX_LAYER_SIZE must be greater than 0.");
      for (const Layer* layer : net.layers_) checkSize(layer->getSize());
      return true;
    }
    bool size(int size) {
      if (net.layers_.empty()) fileError("SIZE comes before INPUTS.");
      if (net.layerCount_ >= layerLimit) throw Exception(overLimitMessage);
      checkSize(size);
      net.MultiLayerNetwork::addLayer(size);  // not the override: a TwoLayerNetwork refuses it
      return true;
    }
    bool biases(File& file) {
      if (net.layers_.empty()) fileError("Biases comes before INPUTS.");
      for (int l = 1; l <= net.layerCount_; ++l) {
        const Layer* layer = net.layers_[l];
        for (int n = 0; n < layer->getSize() && !file.eof(); ++n) {
          static_cast<SimpleNeuron*>(layer->getNeuron(n))->setBias(file.readDouble());
        }
      }
      return true;
    }
    bool metaData(const std::string& text) {
      net.setMetaData(text);
      return true;
    }
    bool connections() {
      if (net.layers_.empty()) fileError("Connections comes before INPUTS.");
      return true;
    }
    bool unknown(const std::string& word) {
      std::cerr << kPrefix << "() - Unrecognized token (" << word << "). Ignoring." << '\n';
      return true;
    }
  };
  Sink sink{*this, layerLimit, overLimitMessage};
  const bool connections = detail::walkHeader(file, sink);
  const int divisor = sink.divisor;
  if (layers_.empty()) fileError("INPUTS is missing.");

  const int layers = layerCount_;
  // The neurons of each layer, looked up once rather than through getNeuron for every record.
  std::vector<std::vector<SimpleNeuron*>> destinations(layers + 1);
  std::vector<std::vector<Neuron*>> sources(layers + 1);
  std::size_t expectedLinks = 0;
  for (int l = 0; l <= layers; ++l) {
    const Layer* layer = layers_[l];
    for (int n = 0; n < layer->getSize(); ++n) {
      sources[l].push_back(layer->getNeuron(n));
      if (l > 0) destinations[l].push_back(static_cast<SimpleNeuron*>(sources[l].back()));
    }
    if (l > 0) {
      expectedLinks += static_cast<std::size_t>(layers_[l - 1]->getSize()) * layer->getSize();
    }
  }
  // One allocation for the links of a fully connected network, never more than the rest of the
  // file can describe (a record takes at least "0,0,0" and a line end).
  std::size_t capacity = 0;
  if (connections && expectedLinks > 0) {
    constexpr std::size_t kShortestRecord = 6;
    capacity = std::min(expectedLinks, file.bytesLeft() / kShortestRecord + 1);
    linkBlock_ = detail::LinkBlock::create(capacity);
  }
  // Labels split by the divisor; the usual one is a constant, which spares a division.
  const auto split = [divisor](int label, int& layer, int& index) {
    if (divisor == MAX_LAYER_SIZE) {
      layer = label / MAX_LAYER_SIZE;
      index = label % MAX_LAYER_SIZE;
    } else {
      layer = label / divisor;
      index = label % divisor;
    }
  };
  // Per neuron, the highest source position linked into it so far: a file that lists each
  // neuron's sources in order (as the writer does) needs no search for an earlier link.
  std::vector<std::vector<int>> highestSource(layers + 1);
  for (int l = 1; l <= layers; ++l) highestSource[l].assign(layers_[l]->getSize(), -1);
  // Room in each neuron's lists is made once, as it gets its first link, within what the file
  // can describe (each link is in two lists).
  std::size_t reserveBudget = 2 * capacity;
  std::vector<std::vector<unsigned char>> outputsReserved(layers + 1);
  for (int l = 0; l < layers; ++l) outputsReserved[l].assign(layers_[l]->getSize(), 0);
  // The last link added at the end of its destination's list, so that the record after it in
  // the writer's order (the same destination, the next source) needs no lookups: its labels
  // split into the same layers and the next position, every check passes as it did, and no
  // earlier link from that source can be there.
  struct InOrder {
    int source = 0;
    int destination = 0;
    int position = 0;                   // the source's position in its layer
    Neuron* const* row = nullptr;       // the sources' layer
    int rowSize = 0;                    // 0: no link to follow
    unsigned char* reserved = nullptr;  // outputsReserved of that layer
    int* highest = nullptr;             // highestSource of the destination
    SimpleNeuron* to = nullptr;
    std::size_t outputs = 0;  // the destination layer's size
  } last;
  const auto link = [&](int a, int b, double weight) {
    int la = 0;
    int na = 0;
    int lb = 0;
    int nb = 0;
    split(a, la, na);
    split(b, lb, nb);
    if (la < 0 || lb <= 0 || la >= layers || lb > layers) {
      throw Exception(kPrefix +
                      "() - Error in file. Label of neuron corresponds to an invalid layer.");
    }
    if (lb - la != 1) {
      throw Exception(kPrefix + "() - Error in file. Connection not betwen ith and (i+1)th layer.");
    }
    if (na >= static_cast<int>(sources[la].size()) || nb >= static_cast<int>(sources[lb].size())) {
      throw Exception(kPrefix + "() - Error in file. There aren't that many neurons in the layer.");
    }
    if (nb >= 0 && na > highestSource[lb][nb]) {
      SimpleNeuron* to = destinations[lb][nb];
      Neuron* from = sources[la][na];
      const std::size_t inputs = sources[la].size();
      const std::size_t outputs = sources[lb].size();
      if (highestSource[lb][nb] < 0 && reserveBudget >= inputs) {
        to->reserveLinks(inputs, 0);
        reserveBudget -= inputs;
      }
      if (!outputsReserved[la][na] && reserveBudget >= outputs) {
        from->reserveLinks(0, outputs);
        reserveBudget -= outputs;
        outputsReserved[la][na] = 1;
      }
      highestSource[lb][nb] = na;
      to->appendLink(from, weight, linkBlock_);
      last = {a,
              b,
              na,
              sources[la].data(),
              static_cast<int>(inputs),
              outputsReserved[la].data(),
              &highestSource[lb][nb],
              to,
              outputs};
    } else {
      last = InOrder();
      connect(la, na, nb, weight);  // replaces an earlier link, or refuses a bad position
    }
  };
  const auto linkNext = [&](int a, int b, double weight) {
    const int na = last.position + 1;
    if (na >= last.rowSize || b != last.destination ||
        static_cast<long long>(a) != static_cast<long long>(last.source) + 1) {
      link(a, b, weight);
      return;
    }
    Neuron* from = last.row[na];
    if (!last.reserved[na] && reserveBudget >= last.outputs) {
      from->reserveLinks(0, last.outputs);
      reserveBudget -= last.outputs;
      last.reserved[na] = 1;
    }
    *last.highest = na;
    last.to->appendLink(from, weight, linkBlock_);
    last.source = a;
    last.position = na;
  };
  if (connections) {
    // A hidden neuron's error goes stale as it first becomes a source, which walks the links
    // into it; marked stale now, while it has none, the walk is spared. Those that become no
    // source get back the valid mark they keep that way (below).
    for (int l = 1; l < layers; ++l) {
      for (Neuron* hidden : sources[l]) hidden->invalidateErrorCache();
    }
    // The writer's lines are parsed on a second thread while the links are made here; whatever
    // follows the first other line is walked as before.
    file.readPlainLinesAhead([&linkNext](const File::Connection* records, std::size_t count) {
      for (std::size_t r = 0; r < count; ++r) {
        linkNext(records[r].source, records[r].destination, records[r].weight);
      }
    });
    detail::walkConnections(file, [&linkNext](int a, int b, double weight) {
      linkNext(a, b, weight);
      return true;
    });
    // Without output links calculateError only marks the error valid.
    for (int l = 1; l < layers; ++l) {
      for (Neuron* hidden : sources[l]) {
        if (hidden->getOutputCount() == 0) hidden->calculateError();
      }
    }
  }
  file.close();
}

}  // namespace vadov
