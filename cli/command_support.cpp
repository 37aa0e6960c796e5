#include "cli/command_support.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/commands.h"

namespace quillmark {
namespace cli {

int failure(std::ostream& err, const char* command, const std::string& message) {
  err << "quillmark " << command << ": " << message << "\n";
  return kExitFailure;
}

int usageError(std::ostream& err, const char* command, const std::string& message) {
  err << "quillmark " << command << ": " << message << " (try 'quillmark " << command
      << " --help')\n";
  return kExitUsage;
}

bool parseCommand(const char* command, const std::vector<std::string>& args,
                  const std::vector<OptionSpec>& specs, const char* help, std::ostream& out,
                  std::ostream& err, ParsedArguments& parsed, int& status) {
  std::string error;
  if (!parseArguments(args, specs, parsed, error)) {
    status = usageError(err, command, error);
    return false;
  }
  if (parsed.has("--help")) {
    out << help;
    status = kExitOk;
    return false;
  }
  return true;
}

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read '" + path + "'";
    return false;
  }
  text = buffer.str();
  return true;
}

}  // namespace cli
}  // namespace quillmark
