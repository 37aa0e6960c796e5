// The regular files of one folder, by name, in the order training reads them.
#ifndef QUILLMARK_CLI_FOLDER_FILES_H_
#define QUILLMARK_CLI_FOLDER_FILES_H_

#include <string>
#include <vector>

namespace quillmark {
namespace cli {

// The names (no folder) of the regular files in `folder`, sorted byte by byte; links to
// regular files count, subfolders and other entries do not. False with `error` when the
// folder cannot be read.
bool sortedFileNames(const std::string& folder, std::vector<std::string>& names,
                     std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_FOLDER_FILES_H_
