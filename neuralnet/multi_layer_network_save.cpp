#include <chrono>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <system_error>
#include <vector>

#include "neuralnet/exception.h"
#include "neuralnet/file_name.h"
#include "neuralnet/layer.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/neuron.h"
#include "neuralnet/simple_neuron.h"

namespace fs = std::filesystem;

namespace vadov {
namespace {

void writeNetwork(std::ostream& out, const MultiLayerNetwork& net) {
  out << "VADOV_FILE "
      << "1.0" << '\n'
      << "# Network information, the next line identifies the type of network\n"
      << "# Constructing a network from a file which doesn't have the following identifier\n"
      << "# should result in an error \n"
      << "# DO NOT MAKE FORMAT CHANGES TO THIS FILE\n"
      << "MultiLayerNetwork\n"
      << "MAX_LAYER_SIZE " << MAX_LAYER_SIZE
      << " # There cannot be more than these many neurons in a layer\n"
      << "INPUTS " << net.getInputCount() << '\n'
      << "OUTPUTS " << net.getOutputCount() << '\n'
      << '\n'
      << "BEGIN_META_DATA\n";
  const std::string metaData = net.getMetaData();
  if (!metaData.empty()) out << metaData << '\n';
  out << "END_META_DATA\n"
      << '\n'
      << "# Below follow layer sizes, the last one is the same as OUTPUTS\n"
      << "# " << std::string(73, '-') << '\n';
  const int layers = net.getLayerCount();
  for (int k = 0; k < layers; ++k) {
    out << "SIZE " << net.getLayer(k + 1)->getSize() << " # of layer " << k << '\n';
  }
  out << "# Now follows information on the neural connections\n"
      << "# Basically, MAX_LAYER_SIZE puts an upper bound on the number of neurons in a layer\n"
      << "# so connections are specified as (label 1),(label 2),(weight) where \n"
      << "# there is a connection from (label 1) --> (label 2) of weight (weight)\n"
      << "# The label of neurons is MAX_LAYER_SIZE*L+N where L is the layer number and N is the\n"
      << "# neuron number in that layer\n"
      << "# Label of input layer is 0, layer below it is 1 and so on\n"
      << "Biases\n";
  for (int k = 0; k < layers; ++k) {
    const Layer* layer = net.getLayer(k + 1);
    out << "# Layer " << k << ", " << layer->getSize() << " lines follow\n";
    for (int n = 0; n < layer->getSize(); ++n) {
      out << static_cast<const SimpleNeuron*>(layer->getNeuron(n))->getBias() << '\n';
    }
  }
  out << "Connections\n";
  std::vector<int> labels;
  std::vector<double> weights;
  for (int l = 0; l <= layers; ++l) {
    const Layer* layer = net.getLayer(l);
    for (int n = 0; n < layer->getSize(); ++n) {
      const Neuron* neuron = layer->getNeuron(n);
      const int count = neuron->getWeights(labels, weights);
      for (int i = 0; i < count; ++i) {
        out << labels[i] << ',' << neuron->getLabel() << ',' << weights[i] << '\n';
      }
    }
  }
}

// A name beside the target that no file has yet.
fs::path temporaryPathFor(const fs::path& target) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = target;
    candidate += ".tmp" + std::to_string(stamp) + "-" + std::to_string(attempt);
    std::error_code error;
    if (!fs::exists(candidate, error) && !error) return candidate;
    if (attempt > 100) return candidate;  // let the open fail rather than loop forever
  }
}

}  // namespace

void MultiLayerNetwork::save(const char* fileName) const {
  const std::string cannotOpen =
      std::string(getClassName()) + "::save() - Could not open file for writing.";
  const std::string cannotWrite =
      std::string(getClassName()) + "::save() - Could not write the whole file.";
  // An empty name would make the temporary a file of the working folder.
  if (!fileName || !*fileName) throw Exception(cannotOpen);
  const fs::path target = pathFromFileName(fileName);

  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::is_directory(status)) throw Exception(cannotOpen);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or pipe cannot be replaced by a rename: write to it directly.
    std::ofstream out(target);
    if (!out) throw Exception(cannotOpen);
    out.imbue(std::locale::classic());
    writeNetwork(out, *this);
    out.close();
    if (!out) throw Exception(cannotWrite);
    return;
  }
  if (fs::exists(status)) {
    // A target we could not open ourselves is refused before anything is written.
    std::ofstream probe(target, std::ios::out | std::ios::app);
    if (!probe) throw Exception(cannotOpen);
  }

  // The old file stays until the new one is complete.
  const fs::path temporary = temporaryPathFor(target);
  std::ofstream out(temporary);
  if (!out) throw Exception(cannotOpen);
  try {
    out.imbue(std::locale::classic());
    writeNetwork(out, *this);
    out.close();
  } catch (...) {
    out.close();
    fs::remove(temporary, error);
    throw;
  }
  if (!out) {
    fs::remove(temporary, error);
    throw Exception(cannotWrite);
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    throw Exception(cannotWrite);
  }
}

}  // namespace vadov
