// A small parser for the tool's subcommand arguments: options with or without a value,
// in the forms "-o VALUE", "-oVALUE", "--out VALUE" and "--out=VALUE", and positional
// arguments; "--" ends the options.
#ifndef QUILLMARK_CLI_COMMAND_LINE_H_
#define QUILLMARK_CLI_COMMAND_LINE_H_

#include <map>
#include <string>
#include <vector>

namespace quillmark {
namespace cli {

struct OptionSpec {
  std::string shortName;  // "-o", or empty
  std::string longName;   // "--out"
  bool takesValue;
};

struct ParsedArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> values;  // by long name, in order given
  bool has(const std::string& longName) const { return values.count(longName) != 0; }
  // The last value given for the option, or `fallback` when it was not given.
  std::string last(const std::string& longName, const std::string& fallback = "") const;
};

// Parses `args` (the words after the subcommand). "-h"/"--help" are always known and stored
// under "--help". Returns false with a one-line `error` on an unknown option or a missing value.
bool parseArguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                    ParsedArguments& parsed, std::string& error);

// True when "-h" or "--help" stands among the options (not as an option's value, not
// after "--"), so that help wins over any other mistake on the line.
bool asksForHelp(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// Parses a whole decimal int in [minimum, maximum]; false for anything else.
bool parseInt(const std::string& text, int minimum, int maximum, int& value);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_COMMAND_LINE_H_
