/*
 * Sorts a subcommand's words into positional arguments and option values. asksForHelp and
 * parseArguments both look options up through findSpec, so they agree on which ones take the next
 * word as their value. Values are filed under the long name whichever form was typed, and
 * ParsedArguments::last reads them back.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace quillmark {
namespace cli {

std::string ParsedArguments::last(const std::string& longName, const std::string& fallback) const {
  auto it = values.find(longName);
  if (it == values.end() || it->second.empty()) return fallback;
  return it->second.back();
}

namespace {

// The result points into `specs` or at the static help entry, so it is valid only as long as
// `specs` is.
const OptionSpec* findSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
  static const OptionSpec help{"-h", "--help", false};
  if (name == help.shortName || name == help.longName) return &help;
  for (const OptionSpec& spec : specs) {
    if (name == spec.longName || (!spec.shortName.empty() && name == spec.shortName)) return &spec;
  }
  return nullptr;
}

}  // namespace

bool asksForHelp(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") return false;
    if (word == "-h" || word == "--help") return true;
    // The value of an option is no request for help ("-o --help" names a file).
    const OptionSpec* spec = findSpec(specs, word);
    // "--out=x" and "-ox" match no spec here, so nothing is skipped after them; their value is in
    // the same word.
    if (spec != nullptr && spec->takesValue) ++i;
  }
  return false;
}

bool parseArguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                    ParsedArguments& parsed, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" is a positional argument, and positional arguments may stand between options.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = word;
    std::string inlineValue;
    bool hasInlineValue = false;
    std::size_t equals = word.find('=');
    // The split is at the first '=', so "--out=a=b" gives "a=b", and "--out=" gives an empty value
    // rather than a missing one.
    if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      inlineValue = word.substr(equals + 1);
      hasInlineValue = true;
    }
    const OptionSpec* spec = findSpec(specs, name);
    if (spec == nullptr && word.compare(0, 2, "--") != 0) {
      // "-eFILE": a short option that takes a value, with the value attached.
      const OptionSpec* attached = findSpec(specs, word.substr(0, 2));
      if (attached != nullptr && attached->takesValue) {
        spec = attached;
        name = word.substr(0, 2);
        inlineValue = word.substr(2);
        hasInlineValue = true;
      }
    }
    if (spec == nullptr) {
      error = "unknown option '" + name + "'";
      return false;
    }
    std::vector<std::string>& slot = parsed.values[spec->longName];
    if (!spec->takesValue) {
      if (hasInlineValue) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      // The empty entry marks a flag as given, which is what has() tests.
      slot.push_back("");
      continue;
    }
    if (hasInlineValue) {
      slot.push_back(inlineValue);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like, even "--" or another option's name.
      slot.push_back(args[++i]);
    } else {
      error = "option '" + name + "' needs a value";
      return false;
    }
  }
  return true;
}

bool parseInt(const std::string& text, int minimum, int maximum, int& value) {
  // strtol would skip leading blanks and accept '+', so the first character is checked here.
  if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text.c_str(), &end, 10);
  // errno catches overflow, *end catches trailing text ("12x") and a lone "-"; `value` is left
  // alone on failure.
  if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace cli
}  // namespace quillmark
