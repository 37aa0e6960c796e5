// Recognition of page files with one network, shared by `quillmark ocr` and the accuracy
// benchmark.
#ifndef QUILLMARK_CLI_RECOGNIZE_PAGES_H_
#define QUILLMARK_CLI_RECOGNIZE_PAGES_H_

#include <memory>
#include <ostream>
#include <string>

#include "neuralnet/evaluator_file.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {
namespace cli {

// True when every neuron after the input layer has exactly one link from each neuron of
// the layer before it, as every network the tool trains has; false with `error` naming
// the first neuron that does not. The library reads a file cut short without complaint
// (it keeps the links it found), so the tool checks this before it trusts a network.
bool checkFullyConnected(const vadov::MultiLayerNetwork& network, std::string& error);

// Which pass a network is loaded for: the classic pass reads only classic 256-input
// networks (a general-model network is refused by name); the reading path leaves the
// choice of glyph model to reader::modelForNetwork.
enum class RecognitionPass { kClassic, kReading };

// Reads a recognition network; nullptr with the library's message (or the shape that is
// wrong, or the links that are missing) in `error`.
std::unique_ptr<vadov::TwoLayerNetwork> loadRecognitionNetwork(
    const std::string& path, std::string& error, RecognitionPass pass = RecognitionPass::kClassic);

// What loadRecognitionNetwork reads, read straight into an evaluator where the library can
// (vadov::readEvaluatorFile: a file in the writer's layout), with the same checks and
// messages: kRead, or kRefused with the message in `error`, or kLeft (nothing in `error`)
// for a file only loadRecognitionNetwork reads. A long file is parsed on up to `threads`
// threads.
enum class EvaluatorRead { kRead, kRefused, kLeft };
EvaluatorRead readRecognitionEvaluator(const std::string& path, std::string& error,
                                       RecognitionPass pass, vadov::EvaluatorFile& file,
                                       int threads = 4);

// Loads, segments and recognises one page, writing its lines to `out`. `glyphs` receives
// the number of glyph boxes recognised. False with `error` when the page does not load or
// the network fails on it.
bool recognizePageFile(const std::string& pagePath, vadov::Network& network, std::ostream& out,
                       const std::string& dumpPrefix, int& glyphs, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_RECOGNIZE_PAGES_H_
