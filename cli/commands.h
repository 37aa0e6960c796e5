// The subcommands of the `quillmark` tool. Each takes the words after its name and returns
// the process exit status; results go to `out`, diagnostics (one line each) to `err`.
#ifndef QUILLMARK_CLI_COMMANDS_H_
#define QUILLMARK_CLI_COMMANDS_H_

#include <ostream>
#include <string>
#include <vector>

namespace quillmark {
namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the work could not be done (files, engine)
constexpr int kExitUsage = 2;    // the command line is wrong

using Arguments = std::vector<std::string>;

int renderCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int ocrCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int trainCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int harvestCommand(const Arguments& args, std::ostream& out, std::ostream& err);
int evalCommand(const Arguments& args, std::ostream& out, std::ostream& err);

// Dispatches on the subcommand in args[0]; "--help" and "--version" are handled here.
int runTool(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_COMMANDS_H_
