// The shared scratch folder, with `folder / "name"` for the many file names the tool tests build.
#ifndef QUILLMARK_CLI_TESTS_TEMP_FOLDER_H_
#define QUILLMARK_CLI_TESTS_TEMP_FOLDER_H_

#include <string>

#include "tests/support/temp_folder.h"

namespace quillmark {
namespace cli {

class TempFolder : public testing_support::TempFolder {
 public:
  std::string operator/(const std::string& name) const { return file(name); }
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TESTS_TEMP_FOLDER_H_
