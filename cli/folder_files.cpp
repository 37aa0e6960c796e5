/*
 * Lists a folder through the error-code forms of the filesystem calls, so a failure becomes a
 * message, and sorts because directory iteration has no specified order.
 */
#include "cli/folder_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

bool sortedFileNames(const std::string& folder, std::vector<std::string>& names,
                     std::string& error) {
  names.clear();
  std::error_code ec;
  // The increment resets ec, so an entry whose type cannot be read is skipped.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  if (ec) {
    error = "cannot read folder '" + folder + "': " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace cli
}  // namespace quillmark
