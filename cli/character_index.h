// The inverse of CharacterTable over the 80 classes the network knows.
#ifndef QUILLMARK_CLI_CHARACTER_INDEX_H_
#define QUILLMARK_CLI_CHARACTER_INDEX_H_

namespace quillmark {
namespace cli {

// The class index 0..79 whose CharacterTable entry is `c`, or -1 when no class has it
// ('}' has an entry past the outputs and counts as none).
int characterIndex(char c);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_CHARACTER_INDEX_H_
