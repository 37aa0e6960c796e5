// The activation functions the library provides.
#ifndef QUILLMARK_NEURALNET_ACTIVATION_H_
#define QUILLMARK_NEURALNET_ACTIVATION_H_

namespace vadov {

double identity(double x);

// 1 / (1 + e^-x), unclamped.
double sigmoid(double x);

// s * (1 - s) with s = sigmoid(x); takes the net input, not the output.
double sigmoidDerivative(double x);

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_ACTIVATION_H_
