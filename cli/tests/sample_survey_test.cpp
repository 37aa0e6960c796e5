/*
 * Checks the class index read from a sample's file name, here 0 to 79: digits may follow a blank
 * or an 'a', -1 means no number, and -2 a number out of range, overflow included.
 */
#include "cli/sample_survey.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace cli {
namespace {

TEST(SampleClassOfNameTest, TheEnginesLabelOrWhyThereIsNone) {
  const std::pair<const char*, int> cases[] = {
      {"26_0007.bmp", 26}, {"a12.bmp", 12},
      {"0a.bmp", 0},       {"27.png", 27},
      {" 5.bmp", 5},       {"79_0000.bmp", 79},
      {"hello.bmp", -1},   {"x.bmp", -1},
      {"a.bmp", -1},       {"_1.bmp", -1},
      {"80.bmp", -2},      {"99_0000.bmp", -2},
      {"-1.bmp", -2},      {"123456789012345678901.bmp", -2},
  };
  for (const auto& c : cases) EXPECT_EQ(sampleClassOfName(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
