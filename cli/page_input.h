// The page images named on the command line: files, "-" for standard input, and other
// streams (/dev/stdin, a pipe). A stream is read once, as a whole, into the run's private
// folder before it is decoded, since the codec reads regular files only.
#ifndef QUILLMARK_CLI_PAGE_INPUT_H_
#define QUILLMARK_CLI_PAGE_INPUT_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/private_temp_dir.h"
#include "image/cimage.h"
#include "image/grey_image.h"

namespace quillmark {
namespace cli {

// How a page argument is named in messages ("standard input" for "-") and in
// --output-dir file names ("stdin" for "-", else the file name without its extension).
std::string pageDisplayName(const std::string& argument);
std::string pageFileStem(const std::string& argument);

// The file to decode for `argument`: the argument itself for a regular file; for "-" and
// other streams, a copy of all their bytes in `scratch` (named after `index`). False with
// `error` when the argument is missing, a folder, unreadable or empty. Not thread-safe
// (the private folder is not).
bool stagePageInput(const std::string& argument, int index, PrivateTempDir& scratch,
                    std::string& path, std::string& error);

// Loads the page images of `path`, staged for `argument`; messages name the argument.
// Thread-safe. False with `error` when it is not an image the codec reads.
bool loadPageImages(const std::string& argument, const std::string& path,
                    std::vector<std::unique_ptr<CImage>>& pages, std::string& error);

// The reading path's pages of `path` (every page of a multi-page TIFF) in grey.
// Thread-safe. False with `error` when it is not an image the codec reads.
bool loadGreyPages(const std::string& argument, const std::string& path,
                   std::vector<GreyImage>& pages, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_PAGE_INPUT_H_
