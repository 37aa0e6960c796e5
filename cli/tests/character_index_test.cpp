#include "cli/character_index.h"

#include <gtest/gtest.h>

#include "engine/character_table.h"

namespace quillmark {
namespace cli {
namespace {

TEST(CharacterIndexTest, InvertsTheTableOverTheOutputs) {
  for (int index = 0; index < kClassCount; ++index) {
    EXPECT_EQ(characterIndex(CharacterTable(index)), index) << "index " << index;
  }
}

TEST(CharacterIndexTest, CharactersWithoutAnOutputHaveNoIndex) {
  // '}' has a table entry past the 80 outputs; '~' is what an unknown index gives.
  for (char c : std::string("} ~,\"':()-\t\n")) {
    EXPECT_EQ(characterIndex(c), -1) << "character " << static_cast<int>(c);
  }
  EXPECT_EQ(characterIndex(static_cast<char>(0xE9)), -1);
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
