// The one way the tool writes a file. A regular file, or a new one, is written to a
// temporary beside it with a name nobody can guess (created exclusively, with the mode a
// normal create would give, or the old file's mode when one is replaced) and renamed into
// place only when complete: until then the old file stays as it was, and a failure
// leaves nothing behind. Through a symlink the file it points to is replaced and the
// link stays a link. A device, FIFO or other non-regular file (/dev/stdout) is written in
// place; "-" is standard output. Every error message names the target as given.
// Temporaries are on the signal cleanup's list while they exist. Not thread-safe.
#ifndef QUILLMARK_CLI_OUTPUT_FILE_H_
#define QUILLMARK_CLI_OUTPUT_FILE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/private_temp_dir.h"
#include "cli/signal_cleanup.h"

namespace quillmark {
namespace cli {

enum class OutputMode {
  kReplace,    // an existing file is replaced
  kCreateNew,  // the name must be free when the file is put in place (nameTaken() if not)
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted temporary is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the temporary (or the target itself when it is written in place).
  bool open(const std::string& target, std::string& error, OutputMode mode = OutputMode::kReplace);
  bool write(const void* data, std::size_t size, std::string& error);
  // Puts the file in place. After a failure the temporary is gone, except that in
  // kCreateNew mode a taken name keeps it for retarget().
  bool commit(std::string& error);
  // kCreateNew only: after nameTaken(), another name in the same folder to commit to.
  void retarget(const std::string& target);
  bool nameTaken() const { return nameTaken_; }

  // Written in place: a writer that opens files by name cannot use temporaryPath().
  bool inPlace() const { return inPlace_; }
  // The temporary's name, which keeps the target's extension; "" when in place.
  const std::string& temporaryPath() const { return temporary_; }
  const std::string& target() const { return target_; }

 private:
  void discard();

  std::string target_;    // as the caller named it, for messages
  std::string resolved_;  // what the rename replaces: the target after its symlinks
  std::string temporary_;
  OutputMode mode_ = OutputMode::kReplace;
  int fd_ = -1;
  bool inPlace_ = false;
  bool replacing_ = false;  // an old file is replaced: make the new one durable first
  bool nameTaken_ = false;
  CleanupRegistration registration_;
};

// Writes `bytes` as the whole of `target`.
bool writeOutputBytes(const std::string& target, const std::string& bytes, std::string& error,
                      OutputMode mode = OutputMode::kReplace);

// Copies the finished file `source` to `target`.
bool copyToOutput(const std::string& source, const std::string& target, std::string& error,
                  OutputMode mode = OutputMode::kReplace);

// For writers that open the file by name (the image codec): `write` writes a whole file
// under the name it is given, which has the target's extension; it may set `error`. A
// target written in place gets the file through `scratch`, under a name with
// `defaultExtension` when the target has none ("-", /dev/stdout).
using NamedFileWriter = std::function<bool(const std::string& path, std::string& error)>;
bool writeOutputThrough(const std::string& target, const NamedFileWriter& write,
                        PrivateTempDir& scratch, std::string& error,
                        const std::string& defaultExtension = "");

// True when the two names reach one file: the same device and inode when both exist, the
// same resolved path when neither does.
bool sameFile(const std::string& a, const std::string& b);

// False with an error naming the file when an output would overwrite one of the inputs.
// Outputs written in place (devices, FIFOs, "-") overwrite nothing and pass.
bool checkOutputsSpareInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs, std::string& error);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_OUTPUT_FILE_H_
