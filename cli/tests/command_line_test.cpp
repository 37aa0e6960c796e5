/*
 * Checks argument parsing, the search for a help request and the reading of bounded integers,
 * mostly through tables of inputs and expected results. The parsing and help tests share one small
 * set of options, so a change to it affects them together.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace cli {
namespace {

// One option with a value and both spellings, and one flag that has no short form, marked by an
// empty string.
const std::vector<OptionSpec> kSpecs = {{"-o", "--output", true}, {"", "--alphabet", false}};

struct ParseCase {
  std::vector<std::string> args;
  std::vector<std::string> positional;
  std::string output;  // last value of --output, "" when absent
  bool alphabet;
};

// The value after -o is taken as it stands, even when it looks like an option. In the last row
// "-o-" gives "-", then "-o=x" gives "=x" with its equals sign, and the later one counts.
TEST(ParseArgumentsTest, AcceptsTheConventionalForms) {
  const ParseCase cases[] = {
      {{"page.png", "-o", "out.txt"}, {"page.png"}, "out.txt", false},
      {{"--output", "out.txt", "a", "b"}, {"a", "b"}, "out.txt", false},
      {{"--output=out.txt", "--alphabet"}, {}, "out.txt", true},
      {{"-o", "first", "-o", "second"}, {}, "second", false},
      {{"--", "-o", "--alphabet"}, {"-o", "--alphabet"}, "", false},
      {{"-", "--output=-x"}, {"-"}, "-x", false},
      {{"-o", "--alphabet"}, {}, "--alphabet", false},
      {{"-oout.txt", "page.png"}, {"page.png"}, "out.txt", false},
      {{"-o-", "-o=x"}, {}, "=x", false},
  };
  for (const ParseCase& c : cases) {
    ParsedArguments parsed;
    std::string error;
    // Stops the test on failure, since the checks below need a parsed result.
    ASSERT_TRUE(parseArguments(c.args, kSpecs, parsed, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(parsed.positional, c.positional) << c.args[0];
    EXPECT_EQ(parsed.last("--output"), c.output) << c.args[0];
    EXPECT_EQ(parsed.has("--alphabet"), c.alphabet) << c.args[0];
  }
}

// "--outputfile" must not pass as "--output" with a value attached; only the short form allows
// that.
TEST(ParseArgumentsTest, RefusesWhatItCannotRead) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--size", "5"}, "unknown option '--size'"},
      {{"-x"}, "unknown option '-x'"},
      {{"page", "-o"}, "option '-o' needs a value"},
      {{"--alphabet=yes"}, "option '--alphabet' takes no value"},
      {{"-ofile", "-xvalue"}, "unknown option '-xvalue'"},
      {{"--outputfile"}, "unknown option '--outputfile'"},
  };
  for (const auto& c : cases) {
    ParsedArguments parsed;
    std::string error;
    EXPECT_FALSE(parseArguments(c.first, kSpecs, parsed, error));
    EXPECT_EQ(error, c.second);
  }
}

TEST(ParseArgumentsTest, KnowsHelpEverywhere) {
  for (const char* word : {"-h", "--help"}) {
    ParsedArguments parsed;
    std::string error;
    ASSERT_TRUE(parseArguments({"x", word}, kSpecs, parsed, error));
    EXPECT_TRUE(parsed.has("--help"));
  }
}

// Help counts even when the rest would not parse, as with "-h" followed by an "-o" that has no
// value.
TEST(AsksForHelpTest, HelpAnywhereAmongTheOptionsButNotAsAValue) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--bogus", "--help"}, true},
      {{"-h", "-o"}, true},
      {{"page", "--alphabet", "-h"}, true},
      {{"-o", "--help"}, false},
      {{"--", "--help"}, false},
      {{"--output=x", "--bogus"}, false},
  };
  for (const auto& c : cases) {
    // The message prints two arguments, so each row needs at least two.
    EXPECT_EQ(asksForHelp(c.first, kSpecs), c.second) << c.first[0] << " " << c.first[1];
  }
}

// The bounds 4 and 1000 are themselves accepted, while 3 and 1001 are refused.
TEST(ParseIntTest, TakesOnlyWholeNumbersInRange) {
  const std::pair<const char*, bool> cases[] = {
      {"24", true},    {"4", true},
      {"1000", true},  {"3", false},
      {"1001", false}, {"", false},
      {"2x", false},   {"x2", false},
      {" 24", false},  {"99999999999999999999", false},
      {"-5", false},   {"2.5", false},
  };
  for (const auto& c : cases) {
    int value = -1;
    EXPECT_EQ(parseInt(c.first, 4, 1000, value), c.second) << "'" << c.first << "'";
    // Only accepted rows are compared, as std::stoi throws on inputs such as "" and "x2".
    if (c.second) {
      EXPECT_EQ(value, std::stoi(c.first));
    }
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
