#include "cli/network_evaluator.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/signal_cleanup.h"
#include "neuralnet/exception.h"

namespace quillmark {
namespace cli {

namespace {

// Below this many rows a share is not worth a thread (a row costs microseconds, starting
// a thread tens of them).
constexpr int kRowsPerThread = 128;

}  // namespace

NetworkEvaluator::NetworkEvaluator(std::unique_ptr<vadov::TwoLayerNetwork> network, int threads)
    : network_(std::move(network)),
      inputs_(network_->getInputCount()),
      outputs_(network_->getOutputCount()),
      threads_(std::max(1, threads)) {
  try {
    batch_ = std::make_unique<vadov::BatchEvaluator>(*network_);
    if (batch_->inputCount() != inputs_ || batch_->outputCount() != outputs_) batch_.reset();
  } catch (const vadov::Exception&) {
    batch_.reset();  // unusual networks (missing links) are evaluated the slow way
  }
}

NetworkEvaluator::NetworkEvaluator(std::unique_ptr<vadov::BatchEvaluator> batch, int threads)
    : batch_(std::move(batch)),
      inputs_(batch_->inputCount()),
      outputs_(batch_->outputCount()),
      threads_(std::max(1, threads)) {}

NetworkEvaluator::~NetworkEvaluator() = default;

std::unique_ptr<vadov::TwoLayerNetwork> NetworkEvaluator::takeSpareNetwork() {
  if (!batch_) return nullptr;
  return std::move(network_);
}

void NetworkEvaluator::evaluate(const double* inputs, int rows, double* outputs) const {
  const int shares = batch_ ? std::min(threads_, rows / kRowsPerThread) : 1;
  if (shares <= 1) {
    evaluateHere(inputs, rows, outputs);
    return;
  }
  // Consecutive runs of rows, one a thread, this thread taking the first.
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(shares));
  const auto run = [&](int share) {
    const SignalBlock toTheMainThread;
    const int first = static_cast<int>(static_cast<long long>(rows) * share / shares);
    const int last = static_cast<int>(static_cast<long long>(rows) * (share + 1) / shares);
    try {
      evaluateHere(inputs + static_cast<std::size_t>(first) * inputs_, last - first,
                   outputs + static_cast<std::size_t>(first) * outputs_);
    } catch (...) {
      failures[static_cast<std::size_t>(share)] = std::current_exception();
    }
  };
  int share = 1;
  try {
    for (; share < shares; ++share) helpers.emplace_back(run, share);
  } catch (const std::system_error&) {
    // No more threads to be had: this thread takes the shares that found none.
  }
  for (int rest = share; rest < shares; ++rest) run(rest);
  run(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void NetworkEvaluator::evaluateHere(const double* inputs, int rows, double* outputs) const {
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
