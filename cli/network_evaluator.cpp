#include "cli/network_evaluator.h"

#include <algorithm>

#include "neuralnet/exception.h"

namespace quillmark {
namespace cli {

NetworkEvaluator::NetworkEvaluator(std::unique_ptr<vadov::TwoLayerNetwork> network)
    : network_(std::move(network)),
      inputs_(network_->getInputCount()),
      outputs_(network_->getOutputCount()) {
  try {
    batch_ = std::make_unique<vadov::BatchEvaluator>(*network_);
    if (batch_->inputCount() != inputs_ || batch_->outputCount() != outputs_) batch_.reset();
  } catch (const vadov::Exception&) {
    batch_.reset();  // unusual networks (missing links) are evaluated the slow way
  }
}

NetworkEvaluator::~NetworkEvaluator() = default;

void NetworkEvaluator::evaluate(const double* inputs, int rows, double* outputs) const {
  if (batch_) {
    batch_->evaluate(inputs, rows, outputs);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (int row = 0; row < rows; ++row) {
    const double* in = inputs + static_cast<std::size_t>(row) * inputs_;
    const vadov::Vector out = network_->getOutput(vadov::Vector(in, in + inputs_));
    std::copy_n(out.begin(), std::min<std::size_t>(out.size(), outputs_),
                outputs + static_cast<std::size_t>(row) * outputs_);
  }
}

}  // namespace cli
}  // namespace quillmark
