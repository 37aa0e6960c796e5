// The 81 character classes of the recognition network.
#ifndef QUILLMARK_ENGINE_CHARACTER_TABLE_H_
#define QUILLMARK_ENGINE_CHARACTER_TABLE_H_

namespace quillmark {

// Number of network outputs: classes 0 to 79 can be recognised; class 80 exists in the
// table but never wins.
constexpr int kClassCount = 80;

// The character of class `index`: a-z, A-Z, 1-9, 0, then + = \ / [ ] ? . < > * @ # $ % ^
// & { }. Every other index gives '~'.
char CharacterTable(int index);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_CHARACTER_TABLE_H_
