// A network file read for evaluation only: its weights go straight into a BatchEvaluator,
// without the neurons and links a MultiLayerNetwork makes of them (a hundred thousand links
// take milliseconds to make, check and free).
//
// Only a file laid out as the network writer lays it out is read this way: its header, then
// every connection once, layer by layer, each neuron's sources in order. For such a file the
// evaluator, counts and metadata are those of the network the file makes. Any other file is
// left to the network's constructor: readEvaluatorFile returns false having written nothing
// to any stream, and the constructor then reads the file with its own refusals and messages.
// Throws std::bad_alloc only; shares nothing, so threads may read files at once.
#ifndef QUILLMARK_NEURALNET_EVALUATOR_FILE_H_
#define QUILLMARK_NEURALNET_EVALUATOR_FILE_H_

#include <memory>
#include <string>

#include "neuralnet/batch_evaluator.h"

namespace vadov {

struct EvaluatorFile {
  int inputCount = 0;   // getInputCount() of the network the file makes
  int outputCount = 0;  // getOutputCount()
  int layerCount = 0;   // getLayerCount()
  std::string metaData;
  std::unique_ptr<BatchEvaluator> evaluator;
};

// Reads `fileName` into `file` (whose earlier contents are replaced only on success). A file
// of more than `layerLimit` layers is left to the constructor too (a TwoLayerNetwork's 2).
// A long file is parsed on up to `threads` threads (this one among them); the result is the
// same for every count.
bool readEvaluatorFile(const char* fileName, int layerLimit, EvaluatorFile& file, int threads = 4);

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_EVALUATOR_FILE_H_
