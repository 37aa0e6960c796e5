// Evaluation of many inputs at once on a read-only snapshot of a network's weights.
// The snapshot is taken at construction and owned by the evaluator; later changes to the
// network do not reach it. Each output row is bit for bit what the network's getOutput gave
// for that input at the time of the snapshot: the same sums in the same order per row (a NaN
// may differ in sign or payload, which neither promises).
// Construction throws vadov::Exception for a network it cannot pack (no layer after the
// input layer, missing or reordered links, mixed activation functions in a layer).
// Thread-safe: evaluate is const, keeps its scratch space per call, and may run on any
// number of threads at once on one evaluator.
// Cost: a row whose inputs to a layer are all 0 or 1 (the glyph encoding) costs that layer
// one addition per input of 1 and neuron, unless a weight of the layer is not finite; any
// other row costs a multiplication and an addition per link. Rows of the same inputs among
// up to 4096 of one call are evaluated once.
#ifndef QUILLMARK_NEURALNET_BATCH_EVALUATOR_H_
#define QUILLMARK_NEURALNET_BATCH_EVALUATOR_H_

#include <memory>

namespace vadov {

class MultiLayerNetwork;
namespace detail {
class PackedNetwork;
}

class BatchEvaluator {
 public:
  explicit BatchEvaluator(const MultiLayerNetwork& network);
  // From weights packed already (the network file reader's); at least one layer.
  explicit BatchEvaluator(const detail::PackedNetwork& packed);
  ~BatchEvaluator();
  BatchEvaluator(BatchEvaluator&&) noexcept;
  BatchEvaluator& operator=(BatchEvaluator&&) noexcept;

  int inputCount() const;
  int outputCount() const;

  // `rows` input vectors of inputCount() doubles each, one after the other, give `rows`
  // output vectors of outputCount() doubles in `outputs`. rows <= 0 does nothing.
  void evaluate(const double* inputs, int rows, double* outputs) const;

 private:
  struct Snapshot;  // batch_evaluator.cpp
  std::unique_ptr<const Snapshot> snapshot_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_BATCH_EVALUATOR_H_
