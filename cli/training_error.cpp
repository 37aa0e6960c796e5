/*
 * Encodes labelled sample images once into one flat array, then scores a network against them as
 * often as asked. setSamples() drops a sample it cannot label or encode from both arrays, so row s
 * of inputs_ belongs to labels_[s]. of() evaluates all rows in one batch, decodes each output row
 * to a character and compares it with the one its label stands for.
 */
#include "cli/training_error.h"

#include "engine/character_table.h"
#include "engine/decode_output.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/sample_label.h"
#include "neuralnet/batch_evaluator.h"
#include "neuralnet/exception.h"

namespace quillmark {
namespace cli {

void TrainingError::setSamples(const std::vector<CImage*>& images,
                               const std::vector<std::string>& paths, const std::string& folder) {
  inputs_.clear();
  labels_.clear();
  for (std::size_t i = 0; i < images.size() && i < paths.size(); ++i) {
    int label = 0;
    if (images[i] == nullptr || !sampleLabel(paths[i], folder, label)) continue;
    const vadov::Vector encoded = GlyphEncoder(*images[i]);
    // An encoding of another length would shift every later row against its label.
    if (encoded.size() != static_cast<std::size_t>(kGlyphInputs)) continue;
    inputs_.insert(inputs_.end(), encoded.begin(), encoded.end());
    labels_.push_back(label);
  }
}

double TrainingError::of(const vadov::MultiLayerNetwork& network) const {
  if (labels_.empty()) return -1.0;
  try {
    const vadov::BatchEvaluator evaluator(network);
    if (evaluator.inputCount() != kGlyphInputs) return -1.0;
    const int outputs = evaluator.outputCount();
    std::vector<double> results(labels_.size() * static_cast<std::size_t>(outputs));
    evaluator.evaluate(inputs_.data(), static_cast<int>(labels_.size()), results.data());
    int wrong = 0;
    for (std::size_t s = 0; s < labels_.size(); ++s) {
      // Results lie row by row: with 10 outputs, sample 3 starts at results[30].
      const double* row = &results[s * outputs];
      const char read = DecodeOutput(vadov::Vector(row, row + outputs));
      wrong += read != CharacterTable(labels_[s]);
    }
    return static_cast<double>(wrong) / static_cast<double>(labels_.size());
  } catch (const vadov::Exception&) {
    return -1.0;
  }
}

}  // namespace cli
}  // namespace quillmark
