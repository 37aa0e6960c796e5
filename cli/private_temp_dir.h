// A private folder for the temporaries of one run: made with mkdtemp (mode 0700, a name
// nobody can guess) under $TMPDIR, or /tmp when that is unset, on first use. Everything
// in it goes with the object, and with the signal cleanup when a signal stops the run.
// Not thread-safe; one object per run, used from one thread.
#ifndef QUILLMARK_CLI_PRIVATE_TEMP_DIR_H_
#define QUILLMARK_CLI_PRIVATE_TEMP_DIR_H_

#include <string>

#include "cli/signal_cleanup.h"

namespace quillmark {
namespace cli {

class PrivateTempDir {
 public:
  PrivateTempDir() = default;  // makes nothing yet
  ~PrivateTempDir();           // removes the folder with everything in it
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // Makes the folder unless it exists; false with `error` when it cannot be made.
  bool make(std::string& error);
  // The folder ("" before make) and a name inside it.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;

 private:
  std::string path_;
  CleanupRegistration registration_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_PRIVATE_TEMP_DIR_H_
