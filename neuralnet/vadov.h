// The vadov neural network library.
#ifndef QUILLMARK_NEURALNET_VADOV_H_
#define QUILLMARK_NEURALNET_VADOV_H_

#include "neuralnet/activation.h"
#include "neuralnet/batch_evaluator.h"
#include "neuralnet/common.h"
#include "neuralnet/exception.h"
#include "neuralnet/file.h"
#include "neuralnet/file_name.h"
#include "neuralnet/input_layer.h"
#include "neuralnet/input_neuron.h"
#include "neuralnet/layer.h"
#include "neuralnet/link.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/network.h"
#include "neuralnet/neuron.h"
#include "neuralnet/random_weight.h"
#include "neuralnet/simple_neuron.h"
#include "neuralnet/training_set.h"
#include "neuralnet/two_layer_network.h"

#endif  // QUILLMARK_NEURALNET_VADOV_H_
