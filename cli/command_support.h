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

// Largest text file the tool reads, in bytes, lines and bytes of one line: far more than
// any page holds (a page is at most 65535 pixels on a side).
constexpr long long kMaxTextFileBytes = 16LL << 20;
constexpr std::size_t kMaxTextLines = 65536;
constexpr std::size_t kMaxTextLineBytes = 64 << 10;

// False with an error naming the file when `path` exists and is not a regular file: a
// FIFO would block its reader, a device (/dev/zero) never ends. A missing file passes,
// for the reader's own message.
bool refuseNonRegular(const std::string& path, std::string& error);

// Reads a whole regular text file within the bounds above; false with an error naming
// the file otherwise (missing, a folder, unreadable, empty, not a regular file, too large).
bool readTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_COMMAND_SUPPORT_H_
