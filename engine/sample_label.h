// Reads a training sample's class index from its path.
#ifndef QUILLMARK_ENGINE_SAMPLE_LABEL_H_
#define QUILLMARK_ENGINE_SAMPLE_LABEL_H_

#include <string>

namespace quillmark {

// Removes every `folder`, then every ".bmp", then every 'a' from `path` (exact and
// case-sensitive), and reads the integer the rest begins with as atoi does: leading white
// space, an optional sign, decimal digits; no digits give 0. True with `label` set when
// that integer lies in 0..79; false when it does not or overflows.
bool sampleLabel(const std::string& path, const std::string& folder, int& label);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_SAMPLE_LABEL_H_
