// Fuzz support: the entry points under test read files, so each input is written to one
// file in a private folder (mkdtemp under $TMPDIR) made once per fuzzing process and
// removed when it exits. Not thread-safe; libFuzzer runs one input at a time per process.
#ifndef QUILLMARK_TESTS_SUPPORT_FUZZ_INPUT_FILE_H_
#define QUILLMARK_TESTS_SUPPORT_FUZZ_INPUT_FILE_H_

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillmark {
namespace testing_support {

class FuzzFolder {
 public:
  FuzzFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quillmark-fuzz-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline const FuzzFolder& fuzzFolder() {
  static const FuzzFolder folder;
  return folder;
}

// Writes the input to `name` in the private folder and returns the file's path.
inline std::string writeFuzzInput(const std::uint8_t* data, std::size_t size,
                                  const std::string& name) {
  const std::string path = fuzzFolder().file(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_TESTS_SUPPORT_FUZZ_INPUT_FILE_H_
