/*
 * Answers lookups from a 256-entry table, built on the first call by running CharacterTable
 * backwards.
 */
#include "cli/character_index.h"

#include <array>

#include "engine/character_table.h"

namespace quillmark {
namespace cli {

int characterIndex(char c) {
  static const std::array<int, 256> indexes = [] {
    std::array<int, 256> table;
    table.fill(-1);
    // Counting down lets the lowest index win when two classes share a character.
    for (int index = kClassCount - 1; index >= 0; --index) {
      table[static_cast<unsigned char>(CharacterTable(index))] = index;
    }
    return table;
  }();
  return indexes[static_cast<unsigned char>(c)];
}

}  // namespace cli
}  // namespace quillmark
