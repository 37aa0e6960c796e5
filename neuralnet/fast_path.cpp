#include "neuralnet/fast_path.h"

namespace vadov {

// No fast route yet: the object path does all the work.

bool FastPath::train(MultiLayerNetwork&, TrainingSet&, int, double, double, bool) {
  return false;
}

bool FastPath::getOutput(MultiLayerNetwork&, const Vector&, Vector&) {
  return false;
}

}  // namespace vadov
