/*
 * Lists the places a bundled network may be, from the running tool's path and folders fixed at
 * build time, and picks the first that holds a regular file.
 */
#include "cli/default_network.h"

#include <filesystem>
#include <system_error>

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

std::vector<std::string> defaultNetworkCandidates(const std::string& name) {
  std::vector<std::string> candidates;
  std::error_code ec;
  // Relative to the running tool first, so a moved installation still finds its data.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // For /opt/q/bin/quillmark the two parent steps give /opt/q; if the link cannot be read, this
  // place is left out.
  if (!ec) {
    candidates.push_back(
        (self.parent_path().parent_path() / QUILLMARK_INSTALL_DATADIR / "quillmark" / name)
            .string());
  }
  candidates.push_back((fs::path(QUILLMARK_SOURCE_DIR) / "data" / name).string());
  candidates.push_back((fs::path(QUILLMARK_INSTALL_FULL_DATADIR) / "quillmark" / name).string());
  return candidates;
}

std::string findDefaultNetwork(const std::string& name) {
  for (const std::string& candidate : defaultNetworkCandidates(name)) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return "";
}

}  // namespace cli
}  // namespace quillmark
