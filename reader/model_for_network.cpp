#include "reader/model_for_network.h"

#include "reader/classic_glyph_model.h"

namespace quillmark {
namespace reader {

std::unique_ptr<GlyphModel> modelForNetwork(const vadov::Network& network, std::string& error) {
  std::unique_ptr<GlyphModel> classic(new ClassicGlyphModel);
  if (network.getInputCount() != classic->inputCount()) {
    error = "the network has " + std::to_string(network.getInputCount()) +
            " inputs; recognition needs " + std::to_string(classic->inputCount());
    return nullptr;
  }
  if (network.getOutputCount() < classic->classCount()) {
    error = "the network has " + std::to_string(network.getOutputCount()) +
            " outputs; recognition needs " + std::to_string(classic->classCount());
    return nullptr;
  }
  return classic;
}

}  // namespace reader
}  // namespace quillmark
