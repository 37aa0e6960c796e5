// Turns a page of known text into training samples: the page is segmented as recognition
// does it, glyph j of text line i is paired with the j-th non-space character of the
// i-th non-blank line of the truth, and each glyph's 16 x 16 image is saved under a
// name the training corpus reads as the character's class index.
#ifndef QUILLMARK_CLI_HARVEST_H_
#define QUILLMARK_CLI_HARVEST_H_

#include <ostream>
#include <string>
#include <vector>

namespace quillmark {
namespace cli {

struct HarvestResult {
  int samplesWritten = 0;
  int linesSkipped = 0;       // glyph count and character count differed
  int charactersSkipped = 0;  // characters outside the character table
};

// Sample file name for class `label`, numbered `number`: "26_0007.bmp". Only digits, '_'
// and ".bmp", so the corpus's label parse reads `label`.
std::string sampleFileName(int label, int number);

// Harvests `pagePath` ("-": standard input) against the truth text into `folder` (made
// when missing, one level deep as mkdir does). Problems
// with single lines or characters are written to `report`, one line each, and counted in
// `result`. Returns false with `error` when nothing can be harvested: the page or the
// truth does not read, their line counts differ, or the folder cannot be made.
// The page is cut as the reading path cuts it (the first page of a multi-page file), or
// with `classic` as the classic pass does.
bool harvestPage(const std::string& pagePath, const std::string& truthText,
                 const std::string& folder, std::ostream& report, HarvestResult& result,
                 std::string& error, bool classic = false);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_HARVEST_H_
