// Where the bundled network lives: beside an installed tool, or in the source tree the
// tool was built from.
#ifndef QUILLMARK_CLI_DEFAULT_NETWORK_H_
#define QUILLMARK_CLI_DEFAULT_NETWORK_H_

#include <string>
#include <vector>

namespace quillmark {
namespace cli {

// The places searched, in order: <tool folder>/../<data dir>/quillmark/default.net, the
// source tree's data/default.net, and the configured install location.
std::vector<std::string> defaultNetworkCandidates();

// The first candidate that exists, or "" when none does.
std::string findDefaultNetwork();

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_DEFAULT_NETWORK_H_
