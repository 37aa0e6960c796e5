/*
 * Loads recognition networks and runs one over a page file, turning library exceptions and
 * unsuitable shapes into messages for the caller. There are two ways in: loadRecognitionNetwork
 * builds the full network object and checks its links, while readRecognitionEvaluator fills an
 * evaluator file directly and may hand the path back as kLeft. Both apply the same two refusals,
 * for the kind of model and for the number of inputs. recognizePageFile then takes a network that
 * is already loaded, segments the page and writes out its lines.
 */
#include "cli/recognize_pages.h"

#include <new>
#include <set>
#include <vector>

#include "cli/command_support.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/exception.h"
#include "neuralnet/layer.h"
#include "neuralnet/neuron.h"
#include "reader/model_record.h"

namespace quillmark {
namespace cli {

// A label is read as layer times MAX_LAYER_SIZE plus the position in that layer, so division
// yields the layer and subtraction the position. Each neuron's links are tallied by distinct
// source and then compared with the size of the layer before it.
bool checkFullyConnected(const vadov::MultiLayerNetwork& network, std::string& error) {
  std::vector<int> labels;
  std::vector<double> weights;
  std::vector<char> seen;  // by source neuron (a std::set per neuron cost milliseconds)
  for (int l = 1; l <= network.getLayerCount(); ++l) {
    const vadov::Layer& source = *network.getLayer(l - 1);
    const vadov::Layer& layer = *network.getLayer(l);
    for (int n = 0; n < layer.getSize(); ++n) {
      const vadov::Neuron& neuron = *layer.getNeuron(n);
      neuron.getWeights(labels, weights);
      seen.assign(static_cast<std::size_t>(vadov::MAX_LAYER_SIZE), 0);
      std::set<int> odd;
      std::size_t sources = 0;
      for (int label : labels) {
        // Integer division rounds toward zero, so when l is 1 a small negative label such as -3
        // also gives 0 and gets past this test.
        if (label / vadov::MAX_LAYER_SIZE != l - 1) {
          error = "neuron " + std::to_string(neuron.getLabel()) + " has a link from neuron " +
                  std::to_string(label) + " outside the layer before it";
          return false;
        }
        const int index = label - (l - 1) * vadov::MAX_LAYER_SIZE;
        if (index < 0) {  // a negative label the division above let through
          // A negative index cannot address `seen`, so the set does the counting; insert reports
          // true just once per label.
          sources += odd.insert(label).second;
          continue;
        }
        // Adds one only on the first sight of a source, so a repeated link leaves the count as it
        // was.
        sources += seen[static_cast<std::size_t>(index)] == 0;
        seen[static_cast<std::size_t>(index)] = 1;
      }
      // Both tests are needed. With a source layer of 3, links from 0, 1 and 1 give 2 distinct
      // sources and fail the first; links from 0, 1, 2 and 2 give 3 distinct sources but 4 labels
      // and fail the second.
      if (static_cast<int>(sources) != source.getSize() || labels.size() != sources) {
        error = "neuron " + std::to_string(neuron.getLabel()) + " has " +
                std::to_string(labels.size()) + " links where its layer needs " +
                std::to_string(source.getSize()) + " (is the file cut short?)";
        return false;
      }
    }
  }
  return true;
}

namespace {

// The classic pass refuses by name a network whose model record names the general model.
bool refuseOtherModel(const std::string& path, int inputs, int outputs, const std::string& metaData,
                      RecognitionPass pass, std::string& error) {
  reader::NetworkModel model;
  std::string why;
  // A network that identifyModel cannot place is let through here and its reason in `why` is
  // dropped; the checks that follow still apply to it.
  if (pass == RecognitionPass::kClassic &&
      reader::identifyModel(inputs, outputs, metaData, model, why) &&
      model.kind != reader::NetworkModel::Kind::kClassic) {
    error = "network '" + path +
            "' is a general-model network; the classic pass reads only classic 256-80 networks";
    return false;
  }
  return true;
}

bool refuseInputCount(const std::string& path, int inputs, RecognitionPass pass,
                      std::string& error) {
  if (pass == RecognitionPass::kClassic && inputs != kGlyphInputs) {
    error = "network '" + path + "' has " + std::to_string(inputs) + " inputs; recognition needs " +
            std::to_string(kGlyphInputs);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<vadov::TwoLayerNetwork> loadRecognitionNetwork(const std::string& path,
                                                               std::string& error,
                                                               RecognitionPass pass) {
  std::unique_ptr<vadov::TwoLayerNetwork> network;
  if (!refuseNonRegular(path, error)) return nullptr;  // a FIFO would block the reader
  try {
    network.reset(new vadov::TwoLayerNetwork(path.c_str()));
  } catch (const vadov::Exception& e) {
    error = "cannot read network '" + path + "': " + e.getMessage();
    return nullptr;
  } catch (const std::bad_alloc&) {
    error = "out of memory reading network '" + path + "'";
    return nullptr;
  }
  // The kind of model is tested before the input count, so a general-model network is refused by
  // name and not for its number of inputs.
  if (!refuseOtherModel(path, network->getInputCount(), network->getOutputCount(),
                        network->getMetaData(), pass, error)) {
    return nullptr;
  }
  if (!checkFullyConnected(*network, error)) {
    // The right side is built from the neuron's message before the assignment replaces it, so the
    // cause stays at the end of the text.
    error = "network '" + path + "' is incomplete or inconsistent: " + error;
    return nullptr;
  }
  if (!refuseInputCount(path, network->getInputCount(), pass, error)) return nullptr;
  return network;
}

EvaluatorRead readRecognitionEvaluator(const std::string& path, std::string& error,
                                       RecognitionPass pass, vadov::EvaluatorFile& file,
                                       int threads) {
  if (!refuseNonRegular(path, error)) return EvaluatorRead::kRefused;
  try {
    // Leaving `error` untouched here lets the caller go on to loadRecognitionNetwork with a clean
    // message string.
    if (!vadov::readEvaluatorFile(path.c_str(), 2, file, threads)) return EvaluatorRead::kLeft;
  } catch (const std::bad_alloc&) {
    error = "out of memory reading network '" + path + "'";
    return EvaluatorRead::kRefused;
  }
  // A file the library reads so is fully connected.
  if (!refuseOtherModel(path, file.inputCount, file.outputCount, file.metaData, pass, error) ||
      !refuseInputCount(path, file.inputCount, pass, error)) {
    return EvaluatorRead::kRefused;
  }
  return EvaluatorRead::kRead;
}

bool recognizePageFile(const std::string& pagePath, vadov::Network& network, std::ostream& out,
                       const std::string& dumpPrefix, int& glyphs, std::string& error) {
  // Zeroed first, so a page that does not load reports no glyphs. The count is complete before
  // recognition starts, so it holds the segmented boxes even when the network then fails: lines of
  // 12 and 9 boxes give 21.
  glyphs = 0;
  CImage page;
  if (!page.Load(pagePath.c_str())) {
    error = "cannot load page image '" + pagePath + "'";
    return false;
  }
  try {
    PageSegmenter segmenter;
    // The segmenter only points at the page, which therefore has to outlive it.
    segmenter.image = &page;
    segmenter.segment();
    for (const TextLine& line : segmenter.lines) glyphs += static_cast<int>(line.boxes.size());
    recognizeSegmentedPage(segmenter, network, out, dumpPrefix);
  } catch (const vadov::Exception& e) {
    error = "recognising '" + pagePath + "': " + e.getMessage();
    return false;
  } catch (const std::bad_alloc&) {
    error = "out of memory recognising '" + pagePath + "'";
    return false;
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
