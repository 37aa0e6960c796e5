#include "neuralnet/evaluator_file.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "neuralnet/activation.h"
#include "neuralnet/common.h"
#include "neuralnet/exception.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/file.h"
#include "neuralnet/network_file_walk.h"

namespace vadov {
namespace {

// What the header declares, taken as the network reader takes it; anything that reader
// would refuse, or report, stops the walk.
struct Header {
  explicit Header(int limit) : layerLimit(limit) {}

  int layerLimit;
  int divisor = MAX_LAYER_SIZE;
  std::vector<int> sizes;  // the input layer's first
  int outputCount = 0;
  std::vector<std::vector<double>> biasValues;  // per layer after the input layer
  std::string text;                             // the metadata

  int layers() const { return static_cast<int>(sizes.size()) - 1; }
  bool fits(int size) const { return size >= 0 && size <= divisor && size <= MAX_LAYER_SIZE; }

  bool inputs(int size) {
    if (!sizes.empty() || !fits(size)) return false;
    sizes.push_back(size);
    return true;
  }
  bool outputs(int count) {
    outputCount = count;
    return true;
  }
  bool maxLayerSize(int size) {
    divisor = size;
    if (divisor <= 0) return false;
    for (int s : sizes) {
      if (!fits(s)) return false;
    }
    return true;
  }
  bool size(int size) {
    if (sizes.empty() || layers() >= layerLimit || !fits(size)) return false;
    sizes.push_back(size);
    outputCount = size;  // as adding a layer sets it
    biasValues.emplace_back(static_cast<std::size_t>(size), 0.0);
    return true;
  }
  bool biases(File& file) {
    if (sizes.empty()) return false;
    for (std::vector<double>& layer : biasValues) {
      for (std::size_t n = 0; n < layer.size() && !file.eof(); ++n) layer[n] = file.readDouble();
    }
    return true;
  }
  bool metaData(const std::string& block) {
    text = block;
    return true;
  }
  bool connections() const { return !sizes.empty(); }
  bool unknown(const std::string&) const { return false; }
};

bool finish(File& file, Header& header, const detail::PackedNetwork& packed, EvaluatorFile& out) {
  file.close();
  out.inputCount = header.sizes.front();
  out.outputCount = header.outputCount;
  out.layerCount = header.layers();
  out.metaData = std::move(header.text);
  out.evaluator = std::make_unique<BatchEvaluator>(packed);
  return true;
}

}  // namespace

bool readEvaluatorFile(const char* fileName, int layerLimit, EvaluatorFile& out, int threads) {
  File file;
  try {
    file.open(fileName);
  } catch (const Exception&) {
    return false;
  }
  if (file.readWord() != "MultiLayerNetwork") return false;
  Header header(layerLimit);
  if (!detail::walkHeader(file, header)) return false;
  const int layers = header.layers();
  // Networks the evaluator would not take from the constructor's network either.
  if (layers < 1 || header.outputCount != header.sizes.back()) return false;
  for (int size : header.sizes) {
    if (size < 1) return false;
  }

  detail::PackedNetwork packed;
  packed.layers.resize(static_cast<std::size_t>(layers));
  for (int l = 1; l <= layers; ++l) {
    detail::PackedLayer& layer = packed.layers[static_cast<std::size_t>(l - 1)];
    layer.resize(header.sizes[l - 1], header.sizes[l]);
    layer.function = sigmoid;
    layer.derivative = sigmoidDerivative;
    const std::vector<double>& biases = header.biasValues[static_cast<std::size_t>(l - 1)];
    for (int j = 0; j < layer.size; ++j) {
      layer.hasBias[j] = 1;
      layer.bias[j] = biases[static_cast<std::size_t>(j)];
    }
  }
  // The records must come as the writer writes them: into neuron j of layer l, from
  // sources 0, 1, ... of layer l - 1, then neuron j + 1; each then makes the link the
  // network reader would add at the end of the neuron's list.
  const long long divisor = header.divisor;
  // A long file of nothing but plain lines is read on several threads, each line's place in
  // the order known from its number; any other goes record by record from the start.
  std::vector<std::size_t> layerStarts{0};  // the first line of each layer's records
  for (int l = 1; l <= layers; ++l) {
    layerStarts.push_back(layerStarts.back() + static_cast<std::size_t>(header.sizes[l - 1]) *
                                                   static_cast<std::size_t>(header.sizes[l]));
  }
  const long long lines =
      file.readPlainLines(threads, [&](std::size_t line, const File::Connection& record) {
        if (line >= layerStarts.back()) return false;
        const int l = static_cast<int>(
            std::upper_bound(layerStarts.begin(), layerStarts.end(), line) - layerStarts.begin());
        const std::size_t sources = static_cast<std::size_t>(header.sizes[l - 1]);
        const int j = static_cast<int>((line - layerStarts[l - 1]) / sources);
        const int i = static_cast<int>((line - layerStarts[l - 1]) % sources);
        if (record.source != (l - 1) * divisor + i || record.destination != l * divisor + j) {
          return false;
        }
        packed.layers[static_cast<std::size_t>(l - 1)].weight(i, j) = record.weight;
        return true;
      });
  if (lines >= 0) {
    if (static_cast<std::size_t>(lines) != layerStarts.back()) return false;
    return finish(file, header, packed, out);
  }
  int l = 1;
  int j = 0;
  int i = 0;
  bool inOrder = true;
  detail::walkConnections(file, [&](int source, int destination, double weight) {
    if (l > layers || source != (l - 1) * divisor + i || destination != l * divisor + j) {
      inOrder = false;
      return false;
    }
    packed.layers[static_cast<std::size_t>(l - 1)].weight(i, j) = weight;
    if (++i == header.sizes[l - 1]) {
      i = 0;
      if (++j == header.sizes[l]) {
        j = 0;
        ++l;
      }
    }
    return true;
  });
  if (!inOrder || l <= layers || !file.eof()) return false;
  return finish(file, header, packed, out);
}

}  // namespace vadov
