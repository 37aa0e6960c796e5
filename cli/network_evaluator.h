// One loaded recognition network, evaluated from any number of threads: the pages of
// `quillmark ocr -j N` share it.
#ifndef QUILLMARK_CLI_NETWORK_EVALUATOR_H_
#define QUILLMARK_CLI_NETWORK_EVALUATOR_H_

#include <memory>
#include <mutex>

#include "neuralnet/batch_evaluator.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {
namespace cli {

// Owns the network. evaluate() is thread-safe and gives, row by row, what getOutput gives:
// through the library's batch evaluator (a read-only packed copy that threads share), or,
// for a network it cannot pack, through getOutput one row at a time under a lock. It
// throws what getOutput throws (vadov::Exception).
class NetworkEvaluator {
 public:
  // `threads`: how many threads one evaluate() call may share its rows among (a call
  // with few rows keeps to one); every row's outputs are the same for every count.
  explicit NetworkEvaluator(std::unique_ptr<vadov::TwoLayerNetwork> network, int threads = 1);
  // An evaluator read straight from a network file (vadov::readEvaluatorFile); not null.
  explicit NetworkEvaluator(std::unique_ptr<vadov::BatchEvaluator> batch, int threads = 1);
  ~NetworkEvaluator();

  int inputCount() const { return inputs_; }
  int outputCount() const { return outputs_; }

  // `rows` rows of inputCount() inputs into `rows` rows of outputCount() outputs.
  void evaluate(const double* inputs, int rows, double* outputs) const;
  // The same on this thread alone, for callers that share the rows out themselves.
  void evaluateHere(const double* inputs, int rows, double* outputs) const;

  // The network itself once evaluation no longer needs it (it packed), for the caller to
  // free where it costs least (a 256-320-80 network takes milliseconds); nullptr when
  // evaluation goes through it, or it was taken already. Not thread-safe.
  std::unique_ptr<vadov::TwoLayerNetwork> takeSpareNetwork();

 private:
  std::unique_ptr<vadov::TwoLayerNetwork> network_;  // null when read straight into batch_
  std::unique_ptr<vadov::BatchEvaluator> batch_;     // null when the network does not pack
  int inputs_;
  int outputs_;
  int threads_;
  mutable std::mutex mutex_;  // getOutput writes the neurons' caches
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_NETWORK_EVALUATOR_H_
