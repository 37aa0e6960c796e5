// The two kinds of `quillmark train`, after the command line is parsed: the classic
// 256-320-80 network from a folder of 16 x 16 samples, and the general glyph model from
// fonts. Each returns the exit status.
#ifndef QUILLMARK_CLI_TRAIN_MODES_H_
#define QUILLMARK_CLI_TRAIN_MODES_H_

#include <ostream>
#include <string>

#include "cli/command_line.h"

namespace quillmark {
namespace cli {

// False with `error` when NET cannot be written: checked before any training (a
// temporary is made beside it and removed again; a device or FIFO is not opened).
bool probeTrainOutput(const std::string& target, std::string& error);

int trainClassic(const ParsedArguments& parsed, std::ostream& out, std::ostream& err);
int trainGeneral(const ParsedArguments& parsed, std::ostream& out, std::ostream& err);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TRAIN_MODES_H_
