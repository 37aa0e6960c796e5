// Which glyph model reads with a given network: the one place that decides it.
//
// Pure; thread-safe; throws only std::bad_alloc. The model returned is the caller's.
#ifndef QUILLMARK_READER_MODEL_FOR_NETWORK_H_
#define QUILLMARK_READER_MODEL_FOR_NETWORK_H_

#include <memory>
#include <string>

#include "neuralnet/network.h"
#include "reader/glyph_model.h"

namespace quillmark {
namespace reader {

// The model for `network`, from the model record in its metadata (model_record.h): the
// general grey-grid model for a network that records it, the classic model for one of 256
// inputs and at least 80 outputs without a record. nullptr with the reason in `error` for
// a network no model reads (another model, a grid it cannot use, counts that do not fit).
std::unique_ptr<GlyphModel> modelForNetwork(const vadov::Network& network, std::string& error);
// The same from a network's counts and metadata.
std::unique_ptr<GlyphModel> modelForNetwork(int inputs, int outputs, const std::string& metaData,
                                            std::string& error);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_MODEL_FOR_NETWORK_H_
