// Checks the tool makes before it starts work, so that a bad file name fails at once with a
// message that says what is wrong with it, and the one way the tool makes folders.
// Every function names the file in its message; none throws.
#ifndef QUILLMARK_CLI_FILE_CHECKS_H_
#define QUILLMARK_CLI_FILE_CHECKS_H_

#include <string>

namespace quillmark {
namespace cli {

// Why `path` cannot be read as the input `what` ("page", "truth"): missing, a folder,
// unreadable or empty; "" when it can. Pipes and other non-regular files pass (they are
// read as a stream); "-" names standard input and always passes.
std::string inputProblem(const std::string& path, const std::string& what);

// Why a file cannot be created or replaced at `path` as the output `what`: its folder is
// missing or no folder, or `path` is a folder; "" when it can. "-" (standard output) and
// existing non-regular files such as /dev/stdout pass.
std::string outputProblem(const std::string& path, const std::string& what);

// Makes the folder `path` as mkdir does: one level only, so a missing parent is an error.
// An existing folder is fine. False with `error` naming the folder otherwise.
bool makeFolder(const std::string& path, std::string& error);

// The message for a page that exists but did not load as an image ("-": standard input).
std::string notAnImage(const std::string& name);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_FILE_CHECKS_H_
