#include "cli/network_loading.h"

#include <new>
#include <system_error>
#include <utility>

#include "cli/signal_cleanup.h"
#include "reader/model_for_network.h"

namespace quillmark {
namespace cli {

NetworkLoading::NetworkLoading(const std::string& path, RecognitionPass pass, int evaluationThreads,
                               int readThreads)
    : loaded_(done_.get_future().share()) {
  try {
    const SignalBlock inherited;  // so the thread starts with the signals held back
    thread_ = std::thread(&NetworkLoading::load, this, path, pass, evaluationThreads, readThreads);
  } catch (const std::system_error&) {
    load(path, pass, evaluationThreads, readThreads);
  }
}

NetworkLoading::~NetworkLoading() {
  if (thread_.joinable()) thread_.join();
}

bool NetworkLoading::wait(std::string& error) const {
  loaded_.wait();
  if (!evaluator_) error = error_;
  return evaluator_ != nullptr;
}

void NetworkLoading::load(const std::string& path, RecognitionPass pass, int evaluationThreads,
                          int readThreads) {
  const SignalBlock toTheMainThread;
  std::unique_ptr<vadov::TwoLayerNetwork> spare;
  try {
    // Straight into an evaluator where the file allows it: no network objects to make and
    // free. Otherwise through the network, with the same checks.
    vadov::EvaluatorFile file;
    const EvaluatorRead read = readRecognitionEvaluator(path, error_, pass, file, readThreads);
    if (read == EvaluatorRead::kRead) {
      if (pass == RecognitionPass::kReading) {
        std::string why;
        model_ = reader::modelForNetwork(file.inputCount, file.outputCount, file.metaData, why);
        if (!model_) error_ = "network '" + path + "': " + why;
      }
      if (pass == RecognitionPass::kClassic || model_) {
        evaluator_ =
            std::make_unique<NetworkEvaluator>(std::move(file.evaluator), evaluationThreads);
      }
    } else if (read == EvaluatorRead::kLeft) {
      std::unique_ptr<vadov::TwoLayerNetwork> network = loadRecognitionNetwork(path, error_, pass);
      if (network && pass == RecognitionPass::kReading) {
        std::string why;
        model_ = reader::modelForNetwork(*network, why);
        if (!model_) {
          error_ = "network '" + path + "': " + why;
          network.reset();
        }
      }
      if (network) {
        auto evaluator = std::make_unique<NetworkEvaluator>(std::move(network), evaluationThreads);
        spare = evaluator->takeSpareNetwork();
        evaluator_ = std::move(evaluator);
      }
    }
  } catch (const std::bad_alloc&) {
    evaluator_.reset();
    error_ = "out of memory reading network '" + path + "'";
  }
  done_.set_value();
  // Freed once the pages can be read: its hundred thousand links take milliseconds.
  spare.reset();
}

}  // namespace cli
}  // namespace quillmark
