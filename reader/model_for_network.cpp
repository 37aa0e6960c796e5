/*
 * Picks the encoder for a network from its counts and metadata; the first overload only unpacks
 * the network for the second.
 */
#include "reader/model_for_network.h"

#include "reader/classic_glyph_model.h"
#include "reader/grey_grid_model.h"
#include "reader/model_record.h"

namespace quillmark {
namespace reader {

std::unique_ptr<GlyphModel> modelForNetwork(const vadov::Network& network, std::string& error) {
  return modelForNetwork(network.getInputCount(), network.getOutputCount(), network.getMetaData(),
                         error);
}

std::unique_ptr<GlyphModel> modelForNetwork(int inputs, int outputs, const std::string& metaData,
                                            std::string& error) {
  NetworkModel model;
  if (!identifyModel(inputs, outputs, metaData, model, error)) return nullptr;
  if (model.kind == NetworkModel::Kind::kGreyGrid) {
    return std::unique_ptr<GlyphModel>(new GreyGridModel(model.grid));
  }
  // Whatever is not grey-grid ends here as classic, so a new Kind needs its own branch above.
  return std::unique_ptr<GlyphModel>(new ClassicGlyphModel);
}

}  // namespace reader
}  // namespace quillmark
