#include "neuralnet/fast_path.h"

#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "neuralnet/exception.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/input_neuron.h"
#include "neuralnet/layer.h"
#include "neuralnet/link.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/simple_neuron.h"
#include "neuralnet/training_set.h"
#include "neuralnet/training_team.h"

namespace vadov {
namespace {

bool fastPathEnabled = true;

// What the fast path keeps in the network between calls: the packed weights and previous
// changes, and what they were packed from.
struct PackedCopy {
  std::vector<const Layer*> layers;
  std::vector<int> sizes;
  std::vector<unsigned long long> versions;  // one per neuron after the input layer
  detail::PackedNetwork packed;
  detail::TeamChoice teamChoice;  // whether training threads pay, as found so far
};

}  // namespace

void FastPath::setEnabled(bool enabled) {
  fastPathEnabled = enabled;
}

bool FastPath::isEnabled() {
  return fastPathEnabled;
}

struct FastPath::Access {
  static InputNeuron* inputNeuron(const MultiLayerNetwork& net, int i) {
    return static_cast<InputNeuron*>(net.layers_[0]->neurons_[i]);
  }
  static SimpleNeuron* neuron(const MultiLayerNetwork& net, int layer, int j) {
    return static_cast<SimpleNeuron*>(net.layers_[layer]->neurons_[j]);
  }

  // The ordinary form: an InputLayer of InputNeurons, then layers of SimpleNeurons, each
  // neuron linked from every neuron of the layer below in index order (and listed in the
  // sources' output links in index order too), one activation function pair per layer, and
  // counts that agree with the layers. Any other network runs the object path.
  static bool isOrdinary(const MultiLayerNetwork& net) {
    const int count = net.layerCount_;
    if (count < 1 || net.layers_.size() != static_cast<std::size_t>(count) + 1) return false;
    for (int l = 0; l <= count; ++l) {
      const Layer* layer = net.layers_[l];
      if (typeid(*layer) != (l == 0 ? typeid(InputLayer) : typeid(Layer))) return false;
      if (layer->size_ < 1 || layer->neurons_.size() != static_cast<std::size_t>(layer->size_)) {
        return false;
      }
    }
    if (net.getInputCount() != net.layers_[0]->size_) return false;
    if (net.getOutputCount() != net.layers_[count]->size_) return false;

    for (const Neuron* input : net.layers_[0]->neurons_) {
      if (typeid(*input) != typeid(InputNeuron) || !input->inputLinks_.empty()) return false;
    }
    for (int l = 1; l <= count; ++l) {
      const std::vector<Neuron*>& sources = net.layers_[l - 1]->neurons_;
      const std::vector<Neuron*>& neurons = net.layers_[l]->neurons_;
      for (const Neuron* source : sources) {
        if (source->outputLinks_.size() != neurons.size()) return false;
      }
      const SimpleNeuron* first = static_cast<const SimpleNeuron*>(neurons[0]);
      for (std::size_t j = 0; j < neurons.size(); ++j) {
        const Neuron* n = neurons[j];
        if (typeid(*n) != typeid(SimpleNeuron)) return false;
        const auto* simple = static_cast<const SimpleNeuron*>(n);
        if (simple->activationFunction_ != first->activationFunction_ ||
            simple->derivative_ != first->derivative_) {
          return false;
        }
        if (l == count && !n->outputLinks_.empty()) return false;
        if (n->inputLinks_.size() != sources.size()) return false;
        for (std::size_t i = 0; i < sources.size(); ++i) {
          const Link* link = n->inputLinks_[i];
          if (typeid(*link) != typeid(Link) || link->source_ != sources[i] ||
              link->destination_ != n || sources[i]->outputLinks_[j] != link) {
            return false;
          }
        }
      }
    }
    return true;
  }

  // Whether setInput leaves every neuron after the input layer stale, as the packed
  // evaluation assumes: a valid neuron is reached by the invalidation only through a valid
  // neuron of the layer below.
  static bool inputReachesAll(const MultiLayerNetwork& net) {
    bool belowHasValid = false;
    for (const Neuron* input : net.layers_[0]->neurons_) belowHasValid |= input->outputValid_;
    for (int l = 1; l <= net.layerCount_; ++l) {
      bool hasValid = false;
      for (const Neuron* n : net.layers_[l]->neurons_) hasValid |= n->outputValid_;
      if (hasValid && !belowHasValid) return false;
      belowHasValid = hasValid;
    }
    return true;
  }

  // Whether the first pair's setDesiredOutput calls leave every hidden error stale, so that
  // all of them are computed afresh: the error invalidation walks from each output neuron
  // upstream through valid neurons only.
  static bool desiredOutputReachesAll(const MultiLayerNetwork& net) {
    bool aboveHasValid = false;
    for (const Neuron* n : net.layers_[net.layerCount_]->neurons_) aboveHasValid |= n->errorValid_;
    for (int l = net.layerCount_ - 1; l >= 1; --l) {
      bool hasValid = false;
      for (const Neuron* n : net.layers_[l]->neurons_) hasValid |= n->errorValid_;
      if (hasValid && !aboveHasValid) return false;
      aboveHasValid = hasValid;
    }
    return true;
  }

  static void pack(const MultiLayerNetwork& net, detail::PackedNetwork& packed) {
    packed.layers.resize(net.layerCount_);
    packed.current = 0;
    for (int l = 1; l <= net.layerCount_; ++l) {
      detail::PackedLayer& layer = packed.layers[l - 1];
      const std::vector<Neuron*>& neurons = net.layers_[l]->neurons_;
      layer.resize(net.layers_[l - 1]->size_, static_cast<int>(neurons.size()));
      const auto* first = static_cast<const SimpleNeuron*>(neurons[0]);
      layer.function = first->activationFunction_;
      layer.derivative = first->derivative_;
      for (int j = 0; j < layer.size; ++j) {
        const auto* n = static_cast<const SimpleNeuron*>(neurons[j]);
        layer.hasBias[j] = n->hasBias_;
        layer.bias[j] = n->hasBias_ ? n->bias_ : 0.0;
        for (int i = 0; i < layer.sources; ++i) {
          const Link* link = n->inputLinks_[i];
          layer.weight(i, j) = link->weight_;
          layer.previous(i, j) = link->previousDeltaWeight_;
        }
      }
    }
  }

  // The state the object path leaves after the update of the pair `input` (the current
  // set of the packed network): links moved with nothing pending, stale outputs and errors
  // holding that pair's values, input neurons holding its input.
  static void writeBack(MultiLayerNetwork& net, detail::PackedNetwork& packed,
                        const Vector& input) {
    const int c = packed.current;
    for (int i = 0; i < net.layers_[0]->size_; ++i) {
      InputNeuron* n = inputNeuron(net, i);
      n->activation_ = input[i];
      n->output_ = input[i];
      n->outputValid_ = true;
      n->errorValid_ = false;
    }
    for (int l = 1; l <= net.layerCount_; ++l) {
      detail::PackedLayer& layer = packed.layers[l - 1];
      for (int j = 0; j < layer.size; ++j) {
        SimpleNeuron* n = neuron(net, l, j);
        for (int i = 0; i < layer.sources; ++i) {
          Link* link = n->inputLinks_[i];
          link->weight_ = layer.weight(i, j);
          link->previousDeltaWeight_ = layer.previous(i, j);
          link->deltaWeight_ = 0.0;
        }
        if (n->hasBias_) {
          n->bias_ = layer.bias[j];
          n->biasDelta_ = 0.0;
        }
        n->activation_ = layer.activation[c][j];
        n->output_ = layer.output[c][j];
        n->error_ = layer.error[j];
        n->outputValid_ = false;
        n->errorValid_ = false;
        ++n->linkVersion_;
      }
    }
  }

  static InputLayer* inputLayer(const MultiLayerNetwork& net) { return net.inputLayer(); }

  // The packed copy, repacked when any link, layer or activation function changed since it
  // was made or last written back; null when the network is not of the ordinary form.
  static PackedCopy* packedCopy(MultiLayerNetwork& net) {
    auto* cache = static_cast<PackedCopy*>(net.fastPathCache_.get());
    if (cache && !stillMatches(net, *cache)) cache = nullptr;
    if (!cache) {
      net.fastPathCache_.reset();
      if (!isOrdinary(net)) return nullptr;
      auto fresh = std::make_shared<PackedCopy>();
      record(net, *fresh);
      pack(net, fresh->packed);
      net.fastPathCache_ = fresh;
      cache = fresh.get();
    }
    // Biases are cheap to read and change without touching a link.
    for (int l = 1; l <= net.layerCount_; ++l) {
      detail::PackedLayer& layer = cache->packed.layers[l - 1];
      for (int j = 0; j < layer.size; ++j) {
        const SimpleNeuron* n = neuron(net, l, j);
        layer.bias[j] = n->hasBias_ ? n->bias_ : 0.0;
      }
    }
    return cache;
  }

  static void record(const MultiLayerNetwork& net, PackedCopy& cache) {
    cache.layers.assign(net.layers_.begin(), net.layers_.end());
    cache.sizes.clear();
    cache.versions.clear();
    for (const Layer* layer : net.layers_) cache.sizes.push_back(layer->size_);
    for (int l = 1; l <= net.layerCount_; ++l) {
      for (const Neuron* n : net.layers_[l]->neurons_) cache.versions.push_back(n->linkVersion_);
    }
  }

  static bool stillMatches(const MultiLayerNetwork& net, const PackedCopy& cache) {
    if (net.layers_.size() != cache.layers.size() ||
        net.layerCount_ + 1 != static_cast<int>(net.layers_.size()))
      return false;
    for (std::size_t l = 0; l < net.layers_.size(); ++l) {
      if (net.layers_[l] != cache.layers[l] || net.layers_[l]->size_ != cache.sizes[l])
        return false;
      if (net.layers_[l]->neurons_.size() != static_cast<std::size_t>(cache.sizes[l])) return false;
    }
    if (net.getInputCount() != cache.sizes.front() || net.getOutputCount() != cache.sizes.back()) {
      return false;
    }
    std::size_t v = 0;
    for (int l = 1; l <= net.layerCount_; ++l) {
      const detail::PackedLayer& layer = cache.packed.layers[l - 1];
      for (int j = 0; j < layer.size; ++j) {
        const SimpleNeuron* n = neuron(net, l, j);
        if (n->linkVersion_ != cache.versions[v++] || n->activationFunction_ != layer.function ||
            n->derivative_ != layer.derivative || (n->hasBias_ != 0) != (layer.hasBias[j] != 0)) {
          return false;
        }
      }
    }
    return true;
  }

  // The caches as the demand-driven evaluation of `input` leaves them.
  static void storeEvaluation(MultiLayerNetwork& net, const detail::PackedNetwork& packed,
                              const Vector& input) {
    for (int i = 0; i < net.layers_[0]->size_; ++i) {
      InputNeuron* n = inputNeuron(net, i);
      n->activation_ = input[i];
      n->output_ = input[i];
      n->outputValid_ = true;
    }
    for (int l = 1; l <= net.layerCount_; ++l) {
      const detail::PackedLayer& layer = packed.layers[l - 1];
      for (int j = 0; j < layer.size; ++j) {
        SimpleNeuron* n = neuron(net, l, j);
        n->activation_ = layer.activation[0][j];
        n->output_ = layer.output[0][j];
        n->outputValid_ = true;
      }
    }
  }
};

bool FastPath::train(MultiLayerNetwork& net, TrainingSet& set, int epochs, double learningRate,
                     double momentum, bool verbose) {
  if (!fastPathEnabled || epochs <= 0) return false;
  PackedCopy* copy = Access::packedCopy(net);
  if (!copy || !Access::inputReachesAll(net) || !Access::desiredOutputReachesAll(net)) {
    return false;
  }
  detail::PackedNetwork& packed = copy->packed;
  const int inputs = net.getInputCount();
  const int outputs = net.getOutputCount();
  detail::TrainingTeam team(packed, detail::teamSize(packed, net.trainingThreads_),
                            copy->teamChoice);

  // Pairs are fetched into three buffers in turn: the helpers may still read the previous
  // pair while the next is fetched. `held` is the buffer of the pair in hand. A plain set's
  // pairs are read where the set keeps them, as getNextPair would copy them: no thread then
  // writes the lines the others read, and the caller copies nothing between presentations.
  const bool inPlace = typeid(set) == typeid(TrainingSet);
  Vector copied[3][2];
  const Vector* input[3] = {};
  const Vector* desired[3] = {};
  unsigned fetched = 0;
  int held = 0;
  const auto fetch = [&]() {
    const int buffer = static_cast<int>(fetched++ % 3);
    if (inPlace && set.cursor_ < set.inputs_.size()) {
      input[buffer] = &set.inputs_[set.cursor_];
      desired[buffer] = &set.outputs_[set.cursor_];
      ++set.cursor_;
    } else {
      set.getNextPair(copied[buffer][0], copied[buffer][1]);
      input[buffer] = &copied[buffer][0];
      desired[buffer] = &copied[buffer][1];
    }
    return buffer;
  };
  bool trained = false;
  bool written = false;
  // The helpers end before anything is written back; what one of them met (an activation
  // function that threw) is reported once the network is whole again.
  std::exception_ptr helperFailure;
  const auto writeBack = [&]() {
    try {
      team.finish();
    } catch (...) {
      helperFailure = std::current_exception();
    }
    if (trained && !written) {
      Access::writeBack(net, packed, *input[held]);
      Access::record(net, *copy);  // the copy stays the network's own for the next call
    }
    written = true;
  };
  const auto fits = [&](int buffer) {
    return static_cast<int>(desired[buffer]->size()) >= outputs &&
           static_cast<int>(input[buffer]->size()) == inputs;
  };
  // A pair the object path refuses, refused the same way once the earlier pairs are in.
  const auto refuse = [&](int buffer) {
    writeBack();
    if (static_cast<int>(desired[buffer]->size()) < outputs) {
      throw Exception(net.incompatibleSetMessage());
    }
    Access::inputLayer(net)->setInput(*input[buffer]);  // throws the input layer's message
  };

  try {
    for (int epoch = 0; epoch < epochs; ++epoch) {
      if (verbose) std::cerr << "Begin epoch " << epoch << std::endl;
      set.initialize();
      if (set.epochOver()) continue;
      const int first = fetch();
      if (!fits(first)) refuse(first);
      const int n = 1 - packed.current;
      team.forward(input[first]->data(), n);
      packed.current = n;
      held = first;
      for (;;) {
        // The next pair is fetched before the update, so that its evaluation can share the
        // update sweep.
        int next = -1;
        std::exception_ptr failure;
        if (!set.epochOver()) {
          try {
            next = fetch();
          } catch (...) {
            failure = std::current_exception();
          }
        }
        const bool fused = next >= 0 && fits(next);
        team.step(desired[held]->data(), input[held]->data(), fused ? input[next]->data() : nullptr,
                  fused ? desired[next]->data() : nullptr, learningRate, momentum);
        trained = true;
        if (failure) std::rethrow_exception(failure);
        if (next < 0) break;
        if (!fused) refuse(next);
        held = next;
      }
    }
  } catch (...) {
    writeBack();
    throw;
  }
  writeBack();
  if (helperFailure) std::rethrow_exception(helperFailure);
  return true;
}

void FastPath::dropLinks(MultiLayerNetwork& net) noexcept {
  // Whether a neuron is one of this network's: the one its label names here.
  const auto ours = [&net](const Neuron* n) {
    const int layer = n->label_ / MAX_LAYER_SIZE;
    const int index = n->label_ % MAX_LAYER_SIZE;
    return n->label_ >= 0 && layer < static_cast<int>(net.layers_.size()) &&
           index < static_cast<int>(net.layers_[layer]->neurons_.size()) &&
           net.layers_[layer]->neurons_[index] == n;
  };
  std::vector<Link*> links;
  std::size_t outputs = 0;
  try {
    std::size_t inputs = 0;
    for (const Layer* layer : net.layers_) {
      for (const Neuron* n : layer->neurons_) {
        inputs += n->inputLinks_.size();
        outputs += n->outputLinks_.size();
      }
    }
    links.reserve(inputs);
  } catch (...) {
    return;
  }
  // Every link into the network is in its destination's input list, and only there among the
  // input lists; a link to a neuron of another network is in its source's output list alone.
  // Those are looked for only when the output lists hold more than the links within.
  std::size_t within = 0;
  for (Layer* layer : net.layers_) {
    for (Neuron* n : layer->neurons_) {
      for (Link* link : n->inputLinks_) within += ours(link->source_);
      links.insert(links.end(), n->inputLinks_.begin(), n->inputLinks_.end());
    }
  }
  if (outputs != within) {
    try {
      links.reserve(links.size() + (outputs - within));
    } catch (...) {
      return;
    }
    for (Layer* layer : net.layers_) {
      for (Neuron* n : layer->neurons_) {
        for (Link* link : n->outputLinks_) {
          if (!ours(link->destination_)) links.push_back(link);
        }
      }
    }
  }
  for (Layer* layer : net.layers_) {
    for (Neuron* n : layer->neurons_) {
      n->inputLinks_.clear();
      n->outputLinks_.clear();
    }
  }
  for (Link* link : links) delete link;
}

bool FastPath::pack(const MultiLayerNetwork& net, detail::PackedNetwork& packed) {
  if (!Access::isOrdinary(net)) return false;
  Access::pack(net, packed);
  return true;
}

bool FastPath::getOutput(MultiLayerNetwork& net, const Vector& input, Vector& output) {
  if (!fastPathEnabled) return false;
  PackedCopy* cache = Access::packedCopy(net);
  // A wrong length is left to the object path, which reports it.
  if (!cache || static_cast<int>(input.size()) != cache->sizes.front()) return false;
  if (!Access::inputReachesAll(net)) return false;
  cache->packed.forward(input.data(), 0);
  Access::storeEvaluation(net, cache->packed, input);
  const double* out = cache->packed.layers.back().output[0].data();
  output.assign(out, out + cache->sizes.back());
  return true;
}

}  // namespace vadov
