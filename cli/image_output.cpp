/*
 * Writes an image by handing its Save to writeOutputThrough as the step that fills a given path,
 * with ".png" as the extension argument.
 */
#include "cli/image_output.h"

#include "cli/output_file.h"

namespace quillmark {
namespace cli {

bool saveImageFile(const CImage& image, const std::string& target, PrivateTempDir& scratch,
                   std::string& error) {
  const auto save = [&image](const std::string& path, std::string&) {
    return image.Save(path.c_str());
  };
  return writeOutputThrough(target, save, scratch, error, ".png");
}

}  // namespace cli
}  // namespace quillmark
