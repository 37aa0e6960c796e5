// Presentation order for training. The corpus walk reads a folder in name order, which
// for harvested samples (26_0000.bmp, 26_0001.bmp, ...) means every sample of one class
// in a row, class after class; a network trained so forgets the early classes in favour
// of the late ones. Staging the samples under names whose name order is "rounds" - the
// first sample of every class, then the second of every class, and so on - trains much
// better, with the same corpus walk.
#ifndef QUILLMARK_CLI_SAMPLE_ROUNDS_H_
#define QUILLMARK_CLI_SAMPLE_ROUNDS_H_

#include <string>
#include <vector>

namespace quillmark {
namespace cli {

// The staged name of a sample of class `label` in round `round` (from 0): round + 1
// letters 'a', which the corpus removes before it reads the label, then the label and the
// original extension. Letters sort after digits, so every name of round r comes before
// every name of round r + 1. Rounds past a cap that keeps names short share the last one,
// told apart by the round after the label.
std::string roundSampleName(int round, int label, const std::string& extension);

// Copies every file of `folder` whose name the corpus reads as a class 0..79 into
// `staging` (created) under its round name; samples of one class take rounds in their name
// order. `staged` receives the number of files copied. False with `error` when the folder
// cannot be read or a copy fails.
bool stageSamplesInRounds(const std::string& folder, const std::string& staging, int& staged,
                          std::string& error);

// Copies the files `names` (in name order) of `folder` into `staging` (created): under their
// round names when `inRounds`, else under their own names. Names the corpus reads as no
// class are left out. As above otherwise.
bool stageSamples(const std::string& folder, const std::vector<std::string>& names,
                  const std::string& staging, bool inRounds, int& staged, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_SAMPLE_ROUNDS_H_
