// What `quillmark train` makes of a sample folder before it trains: the files the engine
// would misread are set aside with a warning each, instead of training silently as class
// 0 ("hello.bmp"), being skipped without a word ("99_0000.bmp", a class past 79) or failing
// the whole run with a library message that names no file (an image not 16 x 16). The
// engine's own Train keeps reading every image of its folder as it always has.
#ifndef QUILLMARK_CLI_SAMPLE_SURVEY_H_
#define QUILLMARK_CLI_SAMPLE_SURVEY_H_

#include <string>
#include <vector>

namespace quillmark {
namespace cli {

struct SampleSurvey {
  std::vector<std::string> samples;   // usable sample file names, in name order
  std::vector<std::string> warnings;  // one line per file set aside, naming it
};

// The class a sample name gives as the engine reads it (".bmp" and every 'a' removed, then
// a decimal number at the front), or -1 when the name starts with no number, -2 when the
// number is no class (0 to 79).
int sampleClassOfName(const std::string& name);

// Looks at every regular file of `folder` in name order. Files that do not load as images
// (notes, networks) are no samples and pass without a word. False with `error` when the
// folder cannot be read.
bool surveySamples(const std::string& folder, SampleSurvey& survey, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_SAMPLE_SURVEY_H_
