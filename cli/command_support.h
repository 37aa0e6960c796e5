// Small pieces every subcommand shares: one-line diagnostics and whole-file reads.
#ifndef QUILLMARK_CLI_COMMAND_SUPPORT_H_
#define QUILLMARK_CLI_COMMAND_SUPPORT_H_

#include <ostream>
#include <string>

namespace quillmark {
namespace cli {

// Writes "quillmark COMMAND: MESSAGE" and returns kExitFailure.
int failure(std::ostream& err, const char* command, const std::string& message);

// Writes the message with a hint at --help and returns kExitUsage.
int usageError(std::ostream& err, const char* command, const std::string& message);

bool readTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_COMMAND_SUPPORT_H_
