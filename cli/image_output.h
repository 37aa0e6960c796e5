// Saving an image the way the tool writes every file (see output_file.h): the format comes
// from the target's extension (PNG for standard output, "-").
#ifndef QUILLMARK_CLI_IMAGE_OUTPUT_H_
#define QUILLMARK_CLI_IMAGE_OUTPUT_H_

#include <string>

#include "cli/private_temp_dir.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

// False with an error naming `target` when the image cannot be written there (unknown
// extension included); nothing is left behind then.
bool saveImageFile(const CImage& image, const std::string& target, PrivateTempDir& scratch,
                   std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_IMAGE_OUTPUT_H_
