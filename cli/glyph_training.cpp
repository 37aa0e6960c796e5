/*
 * Builds a network with two layers, trains it one epoch at a time and keeps the best state in a
 * file. trainGlyphNetwork drives the loop: scheduledRate sets the epoch's learning rate,
 * misreadShare scores the network on the validation set, and a lower score overwrites the file.
 * The network object itself ends with the last epoch's weights, so the best ones have to be read
 * back from the file.
 */
#include "cli/glyph_training.h"

#include <algorithm>

#include "reader/model_record.h"

namespace quillmark {
namespace cli {

std::unique_ptr<vadov::MultiLayerNetwork> newGlyphNetwork(const reader::GreyGridModel& model,
                                                          int hidden) {
  auto network = std::make_unique<vadov::MultiLayerNetwork>(model.inputCount());
  network->addLayer(hidden);
  network->addLayer(model.classCount());
  network->connectLayer(0);
  network->connectLayer(1);
  network->setMetaData(reader::modelRecord(model));
  return network;
}

double misreadShare(vadov::MultiLayerNetwork& network, vadov::TrainingSet& set) {
  // A real share lies between 0 and 1, so -1 cannot be mistaken for one; returning here also
  // avoids the division by zero below.
  if (set.getSize() == 0) return -1;
  int misread = 0;
  vadov::Vector input;
  vadov::Vector desired;
  set.initialize();
  while (!set.epochOver()) {
    set.getNextPair(input, desired);
    const vadov::Vector output = network.getOutput(input);
    const auto best = std::max_element(output.begin(), output.end()) - output.begin();
    const auto wanted = std::max_element(desired.begin(), desired.end()) - desired.begin();
    if (best != wanted) ++misread;
  }
  return static_cast<double>(misread) / set.getSize();
}

double scheduledRate(double rate, int epoch, int epochs) {
  // Whole-number products avoid rounding: of 30 epochs, 1 to 15 get the full rate, 16 to 22 half
  // (4 * 22 = 88 <= 90), 23 to 30 a quarter.
  if (2 * epoch <= epochs) return rate;
  return 4 * epoch <= 3 * epochs ? rate / 2 : rate / 4;
}

GlyphTrainResult trainGlyphNetwork(vadov::MultiLayerNetwork& network, vadov::TrainingSet& training,
                                   vadov::TrainingSet& validation, const GlyphTrainOptions& options,
                                   const std::string& bestFile) {
  GlyphTrainResult result;
  const bool validating = validation.getSize() > 0;
  if (validating) result.bestError = misreadShare(network, validation);
  // Saved before any training, so that there is a file to keep even if no epoch beats the starting
  // score.
  network.save(bestFile.c_str());
  for (int epoch = 1; epoch <= options.epochs; ++epoch) {
    network.train(training, 1, scheduledRate(options.learningRate, epoch, options.epochs),
                  options.momentum);
    double error = -1;
    if (validating) {
      error = misreadShare(network, validation);
      if (error < result.bestError) {
        result.bestError = error;
        result.bestEpoch = epoch;
        network.save(bestFile.c_str());
      }
    } else {
      result.bestEpoch = epoch;
      network.save(bestFile.c_str());
    }
    if (options.onEpoch) options.onEpoch(epoch, options.epochs, error, result.bestError);
  }
  return result;
}

}  // namespace cli
}  // namespace quillmark
