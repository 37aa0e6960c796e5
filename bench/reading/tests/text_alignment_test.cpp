/*
 * Pins character alignment, UTF-8 decoding and word distance against small literal texts whose
 * answers can be worked out by hand. Two tests run tables of cases through a loop and print the
 * texts on failure; the others check single calls. The edits are compared by position, so their
 * order from the start of the text is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_alignment.h"

namespace quillmark {
namespace bench {
namespace {

struct CharacterCase {
  const char* truth;
  const char* read;
  long distance;
  std::vector<Edit> edits;
};

TEST(TextAlignmentTest, CharacterEditsAndDistance) {
  const std::vector<CharacterCase> cases = {
      {"", "", 0, {}},
      {"same text\n", "same text\n", 0, {}},
      {"", "ab", 2, {{"", "a"}, {"", "b"}}},
      {"ab", "", 2, {{"a", ""}, {"b", ""}}},
      {"Ill.", "lll,", 2, {{"I", "l"}, {".", ","}}},
      {"a b\n", "ab\n", 1, {{" ", ""}}},
      {"one\ntwo\n", "one two\n", 1, {{"\n", " "}}},
      {"cat", "coat", 1, {{"", "o"}}},
      // Code points, not bytes: a typographic quote is one character.
      {"it's", "it\xE2\x80\x99s", 1, {{"'", "\xE2\x80\x99"}}},
  };
  for (const CharacterCase& c : cases) {
    const Alignment alignment = alignCharacters(c.truth, c.read);
    EXPECT_EQ(alignment.distance, c.distance) << c.truth << " / " << c.read;
    // An assertion that stops the test, because the loop below indexes the returned edits by the
    // expected count.
    ASSERT_EQ(alignment.edits.size(), c.edits.size()) << c.truth << " / " << c.read;
    for (std::size_t i = 0; i < c.edits.size(); ++i) {
      EXPECT_EQ(alignment.edits[i].truth, c.edits[i].truth) << c.truth << " edit " << i;
      EXPECT_EQ(alignment.edits[i].read, c.edits[i].read) << c.truth << " edit " << i;
    }
  }
}

TEST(TextAlignmentTest, LongTextsBeyondTheTraceLimitGiveTheDistanceOnly) {
  const Alignment traced = alignCharacters("kitten sitting", "sitting kitten");
  // Both texts have 14 code points, so the table would need 15 * 15 = 225 cells, well over the
  // limit of 10.
  const Alignment untraced = alignCharacters("kitten sitting", "sitting kitten", 10);
  EXPECT_EQ(untraced.distance, traced.distance);
  EXPECT_GT(traced.distance, 0);
  EXPECT_TRUE(untraced.edits.empty());
  // Every traced edit costs 1 and matches are not recorded, so the count equals the distance.
  EXPECT_EQ(static_cast<long>(traced.edits.size()), traced.distance);
}

TEST(TextAlignmentTest, MalformedUtf8BytesStandForThemselves) {
  // The literal is split because \xFF would otherwise take the following b as another hex digit.
  EXPECT_EQ(decodeUtf8("a\xFF"
                       "b"),
            (std::u32string{U'a', 0xFF, U'b'}));
  EXPECT_EQ(decodeUtf8("\xE2\x80"), (std::u32string{0xE2, 0x80}));  // cut short
  EXPECT_EQ(decodeUtf8("\xC3\xA9"), std::u32string{0xE9});
}

TEST(TextAlignmentTest, WordDistanceIgnoresHowWordsAreSpaced) {
  struct WordCase {
    const char* truth;
    const char* read;
    long distance;
    long words;
  };
  const WordCase cases[] = {
      {"the old house\nstood\n", "the  old house stood", 0, 4},
      {"the old house", "theold house", 2, 3},  // one merged word: a substitution, a deletion
      {"the old house", "the cld house", 1, 3},
      {"", "noise", 1, 0},
      {"two words", "", 2, 2},
  };
  for (const WordCase& c : cases) {
    // Starts at -1 so that a count of 0 must have been written by the call.
    long words = -1;
    EXPECT_EQ(wordDistance(c.truth, c.read, &words), c.distance) << c.truth << " / " << c.read;
    EXPECT_EQ(words, c.words) << c.truth;
  }
}

}  // namespace
}  // namespace bench
}  // namespace quillmark
