// Training samples for the general glyph model, made from fonts: lines of prose and of
// every class are typeset at each size, degraded as print, scans and compression degrade
// pages (stroke weight, sub-pixel position, gamma, contrast, blur, noise, JPEG, a slight
// turn; small sizes also drawn at twice the size and halved), then prepared and cut into glyphs
// exactly as the reading path prepares and cuts a page; each cut is paired with the character drawn
// there and encoded as recognition encodes it, so training sees what recognition sees.
//
// Deterministic: the same fonts, FreeType, options and seed give the same samples in the
// same order, whatever the number of threads. Threads are the generator's own; the
// functions are otherwise not re-entrant on shared outputs.
#ifndef QUILLMARK_CLI_GLYPH_SAMPLES_H_
#define QUILLMARK_CLI_GLYPH_SAMPLES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "neuralnet/training_set.h"
#include "reader/grey_grid_model.h"

namespace quillmark {
namespace cli {

struct SampleOptions {
  std::vector<std::string> fonts;
  std::vector<int> sizes;   // pixels per em
  int proseLines = 2;       // per font and size, beside one line of every class
  int proseLength = 60;     // characters per prose line
  int lookalikeLength = 0;  // characters of a line of look-alikes (l I 1 | . , ' ...); 0: none
  // Prose lines per font and size, beside those, always blurred as a soft scan (with `degrade`).
  int softLines = 1;
  bool degrade = true;  // false: clean, hinted pages only
  std::uint64_t seed = 1;
  int threads = 1;
  int validationEvery = 10;  // every n-th glyph (after shuffling) goes to validation; 0: none
  bool pieces = true;        // also pieces of glyphs as samples of no class (training only)
  // Half of the prose lines set with the font's ligatures (ff, fi, fl, ffi, ffl), as most
  // typesetting does; a ligature is one glyph for two characters, so with `pieces` it
  // trains as no class and the reader tries it in pieces.
  bool ligatures = true;
  // From 14 px up, half of the prose lines set tightly (0.03 to 0.07 em less after every
  // character), so that neighbours touch; with `pieces` their touching cuts train as no
  // class, so that the reader tries them in pieces, and the pieces it tries as the
  // character each is nearly all of (see pieceKind), so that its right split reads well.
  bool tight = true;
};

struct SampleCounts {
  int glyphs = 0;          // characters with ink on the pages
  int lost = 0;            // of those, not cut as a glyph of their own (touching, broken, lost)
  int pieces = 0;          // samples of no class: pieces of glyphs (in `training`)
  int touchingPieces = 0;  // samples of glyphs cut from touching ones (in `training`)
  int training = 0;
  int validation = 0;
};

// Fills `training` and `validation` (both of the model's widths) in a shuffled order.
// False with `error` when a font does not open or cannot draw.
bool makeGlyphSamples(const SampleOptions& options, const reader::GreyGridModel& model,
                      vadov::TrainingSet& training, vadov::TrainingSet& validation,
                      SampleCounts& counts, std::string& error);

// What a piece of touching glyphs shows, from `votes` (its ink pixels per character drawn),
// its `total` ink and `inkOf` (each character's ink on the page): a glyph when nearly all
// its ink is one character's and it holds nearly all of that character (`character` is
// set to it: an r cut from the next letter at the tip of its arm); glyphs run together when
// two characters each hold a good share of it (`character`: the larger); else a fragment.
enum class PieceKind { glyph, merged, fragment };
PieceKind pieceKind(const std::vector<long>& votes, long total, const std::vector<long>& inkOf,
                    std::size_t& character);

// The desired outputs of class `index`: 0.9 for it, 0.1 for the others (all 0.1 for an
// index of no class, such as -1).
vadov::Vector desiredOutputs(int index, int classCount);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_GLYPH_SAMPLES_H_
