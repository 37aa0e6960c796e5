// What the tool leaves behind when a signal stops it: nothing. Files and folders are
// registered while they exist; on SIGINT, SIGTERM, SIGHUP or SIGPIPE the handler removes
// every registered file and folder tree (async-signal-safe calls only), writes the run's
// note to stderr (not for SIGPIPE) and ends the process with status 128 + the signal
// (130 for Ctrl-C).
// SIGXFSZ is ignored, so a write past the file size limit fails (EFBIG) and is reported.
// A signal the tool was started with ignored (nohup, a background job) stays ignored.
// Registration is for one thread: register, unregister and block from the same thread;
// other threads the tool starts hold a SignalBlock for their whole life, so the signals
// reach that thread and its blocks hold for the process.
#ifndef QUILLMARK_CLI_SIGNAL_CLEANUP_H_
#define QUILLMARK_CLI_SIGNAL_CLEANUP_H_

#include <signal.h>

#include <string>

namespace quillmark {
namespace cli {

// Installs the handlers; call once, first thing in main.
void installSignalCleanup();

// The line written to stderr when a signal stops the run (a newline is added); longer
// notes are cut.
void setSignalNote(const std::string& note);

// Keeps `path` on the list the handler removes while the object lives; destroying the
// object takes it off the list without removing anything. A folder is removed with all
// it holds. When the list is full the path is simply not covered.
class CleanupRegistration {
 public:
  CleanupRegistration() = default;
  CleanupRegistration(const std::string& path, bool folder);
  ~CleanupRegistration();
  CleanupRegistration(CleanupRegistration&& other) noexcept;
  CleanupRegistration& operator=(CleanupRegistration&& other) noexcept;
  CleanupRegistration(const CleanupRegistration&) = delete;
  CleanupRegistration& operator=(const CleanupRegistration&) = delete;

  void release();  // off the list now

 private:
  int slot_ = -1;
};

// Holds the handled signals back for a scope, so a step and its registration (create a
// temporary and register it, rename it into place and unregister it) happen as one.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_SIGNAL_CLEANUP_H_
