/*
 * Scores read text against the truth and checks the character and word errors, the rates made from
 * them and the confusions found by aligning the two. The texts are small enough for the expected
 * numbers to be counted by hand.
 */
#include "cli/text_score.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace cli {
namespace {

TEST(TextScoreTest, ErrorsAndRatesOfSmallTexts) {
  struct Case {
    const char* what;
    const char* read;
    const char* truth;
    long long characters, characterErrors, words, wordErrors;
  };
  // "ab cd\n" has 6 characters: four letters, a space and the line end. Losing the line "cd" costs
  // 3, its line end included.
  const Case cases[] = {
      {"identical", "ab cd\nef\n", "ab cd\nef\n", 9, 0, 3, 0},
      {"one substitution", "ab cd\n", "ab ce\n", 6, 1, 2, 1},
      {"a character dropped", "ab c\n", "ab cd\n", 6, 1, 2, 1},
      {"a character too many", "abx cd\n", "ab cd\n", 6, 1, 2, 1},
      {"a line missing", "ab\n", "ab\ncd\n", 6, 3, 2, 1},
      {"nothing read", "", "ab\n", 3, 3, 1, 1},
      {"empty truth", "ab\n", "", 0, 3, 0, 1},
      // Blanks as the reader sees them: trailing ones, blank lines and runs of spaces.
      {"blanks do not count", "ab    cd  \n\n\nef\f", "ab cd\nef", 9, 0, 3, 0},
      {"a split word", "a b\n", "ab\n", 3, 1, 1, 2},
      {"two-byte characters are one", "caf\xC3\xA9\n", "cafe\n", 5, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextScore score = scoreText(c.read, c.truth);
    EXPECT_EQ(score.characters, c.characters);
    EXPECT_EQ(score.characterErrors, c.characterErrors);
    EXPECT_EQ(score.words, c.words);
    EXPECT_EQ(score.wordErrors, c.wordErrors);
    if (c.characters > 0) {
      EXPECT_DOUBLE_EQ(score.characterErrorRate(),
                       static_cast<double>(c.characterErrors) / c.characters);
    } else {
      // With an empty truth the rate is 0 instead of a division by zero, though the errors are
      // still counted.
      EXPECT_EQ(score.characterErrorRate(), 0.0);
    }
  }
}

TEST(TextScoreTest, ConfusionsOfTheAlignment) {
  // o read as 0 twice, l as . once, the d dropped.
  const TextScore score = scoreText("f00 b.\nan\n", "foo bl\nand\n");
  EXPECT_EQ(score.characterErrors, 4);
  // Each key is the true character, then the one read; 0 stands for none.
  const std::map<Confusion, long long> expected = {{{'o', '0'}, 2}, {{'l', '.'}, 1}, {{'d', 0}, 1}};
  EXPECT_EQ(score.confusions, expected);
  // An x read that is not there.
  EXPECT_EQ(scoreText("abx\n", "ab\n").confusions, (std::map<Confusion, long long>{{{0, 'x'}, 1}}));
  const auto top = score.mostFrequent(2);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0], std::make_pair(Confusion('o', '0'), 2LL));
  // The l and the d tie at 1, so only the count is checked.
  EXPECT_EQ(top[1].second, 1);

  TextScore total = score;
  total.add(scoreText("f0o\n", "foo\n"));
  EXPECT_EQ(total.confusions.at({'o', '0'}), 3);
  // "foo bl" and "and" make 11 with their line ends, "foo" makes 4.
  EXPECT_EQ(total.characters, 11 + 4);
}

TEST(TextScoreTest, DescribesCharacters) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {'a', "'a'"}, {' ', "space"}, {'\n', "line end"}, {0, "nothing"}, {0xE9, "'\xC3\xA9'"}};
  for (const auto& c : cases) EXPECT_EQ(describeCharacter(c.first), c.second);
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
