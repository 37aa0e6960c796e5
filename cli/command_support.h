// Small pieces every subcommand shares: one-line diagnostics and whole-file reads.
#ifndef QUILLMARK_CLI_COMMAND_SUPPORT_H_
#define QUILLMARK_CLI_COMMAND_SUPPORT_H_

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quillmark {
namespace cli {

// Writes "quillmark COMMAND: MESSAGE" and returns kExitFailure.
int failure(std::ostream& err, const char* command, const std::string& message);

// Writes the message with a hint at --help and returns kExitUsage.
int usageError(std::ostream& err, const char* command, const std::string& message);

// Parses a subcommand's words into `parsed`. False when the command is answered already:
// a usage error written, or `help` printed for --help; `status` is then its exit status.
bool parseCommand(const char* command, const std::vector<std::string>& args,
                  const std::vector<OptionSpec>& specs, const char* help, std::ostream& out,
                  std::ostream& err, ParsedArguments& parsed, int& status);

bool readTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_COMMAND_SUPPORT_H_
