// The training error `quillmark train` shows in its progress: the share of the training
// samples the network, as trained so far, reads as another character.
#ifndef QUILLMARK_CLI_TRAINING_ERROR_H_
#define QUILLMARK_CLI_TRAINING_ERROR_H_

#include <string>
#include <vector>

#include "image/cimage.h"
#include "neuralnet/multi_layer_network.h"

namespace quillmark {
namespace cli {

class TrainingError {
 public:
  // The samples as the engine loaded them (images with their paths in `folder`); images
  // are encoded at once and not kept. Samples whose label the engine does not read are
  // left out, as the training set leaves them out.
  void setSamples(const std::vector<CImage*>& images, const std::vector<std::string>& paths,
                  const std::string& folder);
  bool empty() const { return labels_.empty(); }

  // Misread samples per sample, 0 to 1; -1 when there are none or the network cannot be
  // evaluated in one batch. Reads the network only.
  double of(const vadov::MultiLayerNetwork& network) const;

 private:
  std::vector<double> inputs_;  // 256 per sample
  std::vector<int> labels_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TRAINING_ERROR_H_
