// Where the bundled networks live: beside an installed tool, or in the source tree the
// tool was built from. default.net is the general-model network of the reading path,
// classic.net the classic 256-320-80 network of the classic pass.
#ifndef QUILLMARK_CLI_DEFAULT_NETWORK_H_
#define QUILLMARK_CLI_DEFAULT_NETWORK_H_

#include <string>
#include <vector>

namespace quillmark {
namespace cli {

constexpr const char kDefaultNetwork[] = "default.net";
constexpr const char kClassicNetwork[] = "classic.net";

// The places searched for the bundled network `name`, in order:
// <tool folder>/../<data dir>/quillmark/NAME, the source tree's data/NAME, and the
// configured install location.
std::vector<std::string> defaultNetworkCandidates(const std::string& name = kDefaultNetwork);

// The first candidate that exists, or "" when none does.
std::string findDefaultNetwork(const std::string& name = kDefaultNetwork);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_DEFAULT_NETWORK_H_
