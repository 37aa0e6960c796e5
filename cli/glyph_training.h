// Training of a general-model network: epochs of the library's backpropagation over the
// training samples, the share of validation samples misread measured after each epoch,
// and the best network so far kept in a file. Training is the library's own, so its
// results are bit for bit those of the object path.
//
// Errors: the library's vadov::Exception passes out (the best file is then as last saved).
#ifndef QUILLMARK_CLI_GLYPH_TRAINING_H_
#define QUILLMARK_CLI_GLYPH_TRAINING_H_

#include <functional>
#include <memory>
#include <string>

#include "neuralnet/multi_layer_network.h"
#include "neuralnet/training_set.h"
#include "reader/grey_grid_model.h"

namespace quillmark {
namespace cli {

struct GlyphTrainOptions {
  int epochs = 30;
  double learningRate = 0.1;  // as scheduled below
  double momentum = 0.5;
  // After every epoch: epochs done, the validation error (share misread, -1 without a
  // validation set) and the best so far.
  std::function<void(int done, int epochs, double error, double best)> onEpoch;
};

struct GlyphTrainResult {
  int bestEpoch = 0;      // 0: the network as it came
  double bestError = -1;  // share of validation samples misread by the kept network
  bool cancelled = false;
};

// A fresh network for `model`: `hidden` sigmoid neurons, fully connected, the model's
// record in its metadata. Weights from the library's generator as it stands.
std::unique_ptr<vadov::MultiLayerNetwork> newGlyphNetwork(const reader::GreyGridModel& model,
                                                          int hidden);

// The share of `set`'s pairs whose largest output is not the desired one.
double misreadShare(vadov::MultiLayerNetwork& network, vadov::TrainingSet& set);

// The learning rate of epoch `epoch` (from 1) of `epochs`: `rate` for the first half,
// half of it to three quarters, a quarter for the rest, so the last epochs settle.
double scheduledRate(double rate, int epoch, int epochs);

// Trains `network` for the options' epochs and writes to `bestFile` the network after the
// epoch with the lowest validation error (ties keep the earlier; with no validation set,
// the last). Validation is measured before the first epoch too, so a continued network
// is never made worse.
GlyphTrainResult trainGlyphNetwork(vadov::MultiLayerNetwork& network, vadov::TrainingSet& training,
                                   vadov::TrainingSet& validation, const GlyphTrainOptions& options,
                                   const std::string& bestFile);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_GLYPH_TRAINING_H_
