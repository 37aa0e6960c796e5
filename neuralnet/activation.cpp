/*
 * Stateless activation functions; the derivative reuses sigmoid, so x = 0 gives 0.5 * 0.5 = 0.25.
 */
#include "neuralnet/activation.h"

#include <cmath>

namespace vadov {

double identity(double x) {
  return x;
}

double sigmoid(double x) {
  return 1.0 / (1.0 + std::exp(-x));
}

double sigmoidDerivative(double x) {
  const double s = sigmoid(x);
  return s * (1.0 - s);
}

}  // namespace vadov
