// The glyph model a network was made for, as its file's metadata block records it. A
// network made by `quillmark train` carries a record naming the model, its grid, its
// geometry inputs and its class table; a classic network (256 inputs, 80 outputs or more)
// carries none and is fed with the classic encoding. Anything else is refused with a message saying
// why, so that a network is never fed inputs it was not trained on.
//
// The record is plain "key value" lines: the network file drops '#' and what follows it
// and the blanks that begin a line, so the record uses neither. Pure functions, thread-safe.
#ifndef QUILLMARK_READER_MODEL_RECORD_H_
#define QUILLMARK_READER_MODEL_RECORD_H_

#include <string>

#include "reader/grey_grid_model.h"

namespace quillmark {
namespace reader {

struct NetworkModel {
  enum class Kind { kClassic, kGreyGrid };
  Kind kind = Kind::kClassic;
  int grid = 0;  // for kGreyGrid
};

// The metadata text that records `model`.
std::string modelRecord(const GreyGridModel& model);

// Which model feeds a network of `inputs` inputs, `outputs` outputs and this metadata.
// False with `error` (one sentence) when no model this version knows fits.
bool identifyModel(int inputs, int outputs, const std::string& metadata, NetworkModel& model,
                   std::string& error);

}  // namespace reader
}  // namespace quillmark

#endif  // QUILLMARK_READER_MODEL_RECORD_H_
