/*
 * Keeps a fixed table of paths that a signal handler walks when the process is told to stop,
 * deleting what is listed before it exits. Normal code and the handler share the table and the
 * note buffer without locks, and rely on the order of writes: contents first, then the flag or
 * length that makes them visible. Registrations own slots in that table, and blocking the signals
 * lets a caller join several steps into one.
 */
#include "cli/signal_cleanup.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace quillmark {
namespace cli {

namespace {

const int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Fixed storage: the handler may read it at any moment, so nothing here is allocated.
// A slot is filled before `used` is set and emptied after it is cleared.
constexpr int kSlots = 32;
struct Slot {
  volatile std::sig_atomic_t used;
  bool folder;
  char path[PATH_MAX];
};
Slot slots[kSlots];

char note[512];
volatile std::sig_atomic_t noteLength = 0;

sigset_t handledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kHandled) sigaddset(&set, signal);
  return set;
}

struct DirectoryEntry {  // the kernel's linux_dirent64
  unsigned long long inode;
  long long offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the folder open as `fd`, going at most `depth` folders down. Only system calls:
// this runs inside the signal handler.
void emptyFolder(int fd, int depth) {
  alignas(8) char buffer[4096];
  // A pass that removes nothing ends the work, so a folder with entries that cannot be deleted
  // does not loop forever. The upper bound covers a folder that something else keeps filling.
  for (int pass = 0; pass < 1000; ++pass) {  // entries removed while reading may be skipped
    if (lseek(fd, 0, SEEK_SET) < 0) return;
    bool removed = false;
    for (;;) {
      const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const DirectoryEntry* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
        // Advances before any of the `continue` statements below, each of which would otherwise
        // read the same entry again.
        at += entry->length;
        if (isDotOrDotDot(entry->name)) continue;
        if (unlinkat(fd, entry->name, 0) == 0) {
          removed = true;
          continue;
        }
        if (depth <= 0) continue;
        const int inner = openat(fd, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        emptyFolder(inner, depth - 1);
        close(inner);
        if (unlinkat(fd, entry->name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

void removeFolder(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Folders up to four levels below this one are opened. Anything deeper stays, and then rmdir
    // fails on the folders above it.
    emptyFolder(fd, 4);
    close(fd);
  }
  rmdir(path);
}

extern "C" void onTerminatingSignal(int signal) {
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    if (slot.folder) {
      removeFolder(slot.path);
    } else {
      unlink(slot.path);
    }
  }
  // A closed pipe is the reader's choice: no note for it, as tools stay quiet then.
  const std::sig_atomic_t length = signal == SIGPIPE ? 0 : noteLength;
  if (length > 0) {
    ssize_t ignored = write(STDERR_FILENO, note, static_cast<std::size_t>(length));
    (void)ignored;
  }
  // Leaves without running exit handlers or static destructors, which are not allowed for in a
  // signal handler.
  _exit(128 + signal);
}

}  // namespace

void installSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  action.sa_mask = handledSet();  // one cleanup at a time
  for (int signal : kHandled) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

void setSignalNote(const std::string& text) {
  // With the length at 0, a signal that arrives during the copy writes no note instead of a
  // half-changed one.
  noteLength = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length = std::min(text.size(), sizeof note - 1);
  std::memcpy(note, text.data(), length);
  note[length] = '\n';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  noteLength = static_cast<std::sig_atomic_t>(length + 1);
}

CleanupRegistration::CleanupRegistration(const std::string& path, bool folder) {
  // A refused path leaves slot_ at -1, which makes release() do nothing. The >= keeps one byte for
  // the terminator.
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].folder = folder;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[i].used = 1;
    slot_ = i;
    return;
  }
}

CleanupRegistration::~CleanupRegistration() {
  release();
}

CleanupRegistration::CleanupRegistration(CleanupRegistration&& other) noexcept
    : slot_(other.slot_) {
  // Gives up the slot, so that destroying the source does not clear an entry the new object now
  // owns.
  other.slot_ = -1;
}

CleanupRegistration& CleanupRegistration::operator=(CleanupRegistration&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void CleanupRegistration::release() {
  if (slot_ < 0) return;
  slots[slot_].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot_ = -1;
}

SignalBlock::SignalBlock() {
  const sigset_t set = handledSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() {
  // Puts back the earlier mask instead of unblocking, so an inner block that ends leaves an outer
  // one in force.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace cli
}  // namespace quillmark
