#include "cli/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

std::string cannotWrite(const std::string& target, int code) {
  return "cannot write '" + target + "': " + std::strerror(code);
}

// The name after following every symlink of its last part; folders on the way are fine
// as they are, since a rename works through them.
std::string resolveLinks(const std::string& path) {
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    const fs::path link = fs::read_symlink(current, ec);
    if (ec) break;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return current.string();
}

std::string randomWord() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::string word;
  for (int i = 0; i < 12; ++i) word += kLetters[device() % (sizeof kLetters - 1)];
  return word;
}

// ".NAME-RANDOM.EXT" beside `resolved`: hidden, unguessable, and with the extension a
// writer that picks its format from the name needs.
std::string temporaryName(const std::string& resolved) {
  const fs::path path(resolved);
  std::string stem = path.stem().string();
  if (stem.size() > 64) stem.resize(64);
  std::string extension = path.extension().string();
  if (extension.size() > 16) extension.clear();
  return (path.parent_path() / ("." + stem + "-" + randomWord() + extension)).string();
}

bool writeAll(int fd, const char* data, std::size_t size, int& code) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// Copies what is left of `in` into `file`. A failed read leaves its errno in `readCode`
// (0 otherwise) for the caller to name the file; a failed write fills `error`.
bool copyInto(int in, OutputFile& file, int& readCode, std::string& error) {
  readCode = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      readCode = errno;
      return false;
    }
    if (!file.write(buffer, static_cast<std::size_t>(got), error)) return false;
  }
}

int renameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link fails the same way on a taken name.
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    SignalBlock block;
    unlink(temporary_.c_str());
    registration_.release();
    temporary_.clear();
  }
}

bool OutputFile::open(const std::string& target, std::string& error, OutputMode mode) {
  discard();
  target_ = target;
  mode_ = mode;
  inPlace_ = false;
  replacing_ = false;
  nameTaken_ = false;
  if (target.empty()) {
    error = "no file name to write to";
    return false;
  }
  if (target == "-") {
    inPlace_ = true;
    fd_ = STDOUT_FILENO;
    return true;
  }
  // A device or pipe reached through links (/dev/stdout -> /proc/self/fd/1 -> "pipe:[N]")
  // is written in place; its link chain may end in a name that is no path.
  struct stat status {};
  if (mode == OutputMode::kReplace && stat(target.c_str(), &status) == 0 &&
      !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      error = cannotWrite(target, errno);
      return false;
    }
    inPlace_ = true;
    return true;
  }
  resolved_ = mode == OutputMode::kCreateNew ? target : resolveLinks(target);
  mode_t permissions = 0666;  // less the umask, as for any new file
  // A new file takes a free name at commit whatever is there now.
  if (mode == OutputMode::kReplace && stat(resolved_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      error = "cannot write '" + target + "': it is a folder";
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      fd_ = ::open(resolved_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        error = cannotWrite(target, errno);
        return false;
      }
      inPlace_ = true;
      return true;
    }
    if (S_ISREG(status.st_mode)) {
      // A file we may not write is refused as the open of it would be.
      if (access(resolved_.c_str(), W_OK) != 0) {
        error = cannotWrite(target, errno);
        return false;
      }
      permissions = status.st_mode & 0777;
      replacing_ = true;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporaryName(resolved_);
    SignalBlock block;  // the temporary is on the cleanup list from its first moment
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd_ >= 0) {
      temporary_ = name;
      registration_ = CleanupRegistration(temporary_, false);
      if (replacing_) {
        // The old file's owner where we may keep it (root, or a group of ours), then its
        // mode, umask or not; a failure leaves the new file ours, as a rename would.
        if (fchown(fd_, status.st_uid, status.st_gid) != 0) {
          const int ignored = fchown(fd_, static_cast<uid_t>(-1), status.st_gid);
          (void)ignored;
        }
        fchmod(fd_, permissions);
      }
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = cannotWrite(target, errno);
  return false;
}

bool OutputFile::write(const void* data, std::size_t size, std::string& error) {
  int code = 0;
  if (fd_ < 0) code = EBADF;
  if (code == 0 && writeAll(fd_, static_cast<const char*>(data), size, code)) return true;
  error = cannotWrite(target_, code);
  discard();
  return false;
}

bool OutputFile::commit(std::string& error) {
  nameTaken_ = false;
  if (fd_ < 0 && temporary_.empty()) {
    error = cannotWrite(target_, EBADF);
    return false;
  }
  if (inPlace_) {
    const int fd = fd_;
    fd_ = -1;
    if (fd == STDOUT_FILENO || close(fd) == 0) return true;
    error = cannotWrite(target_, errno);
    return false;
  }
  int code = 0;
  if (fd_ >= 0) {
    // Replacing a file: its new contents reach the disk before the name moves to them.
    if (replacing_ && fsync(fd_) != 0 && errno != EINVAL) code = errno;
    if (close(fd_) != 0 && code == 0) code = errno;
    fd_ = -1;
  }
  if (code == 0) {
    SignalBlock block;
    const int renamed = mode_ == OutputMode::kCreateNew
                            ? renameNoReplace(temporary_.c_str(), resolved_.c_str())
                            : rename(temporary_.c_str(), resolved_.c_str());
    if (renamed == 0) {
      registration_.release();
      temporary_.clear();
      return true;
    }
    code = errno;
    if (code == EEXIST && mode_ == OutputMode::kCreateNew) {
      nameTaken_ = true;
      error = "cannot write '" + target_ + "': the name is taken";
      return false;
    }
  }
  error = cannotWrite(target_, code);
  discard();
  return false;
}

void OutputFile::retarget(const std::string& target) {
  target_ = target;
  resolved_ = target;
}

bool writeOutputBytes(const std::string& target, const std::string& bytes, std::string& error,
                      OutputMode mode) {
  OutputFile file;
  return file.open(target, error, mode) && file.write(bytes.data(), bytes.size(), error) &&
         file.commit(error);
}

bool copyToOutput(const std::string& source, const std::string& target, std::string& error,
                  OutputMode mode) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = "cannot read '" + source + "': " + std::strerror(errno);
    return false;
  }
  OutputFile file;
  int readCode = 0;
  const bool ok = file.open(target, error, mode) && copyInto(in, file, readCode, error);
  if (readCode != 0) error = "cannot read '" + source + "': " + std::strerror(readCode);
  close(in);
  return ok && file.commit(error);
}

bool writeOutputThrough(const std::string& target, const NamedFileWriter& write,
                        PrivateTempDir& scratch, std::string& error,
                        const std::string& defaultExtension) {
  OutputFile file;
  if (!file.open(target, error)) return false;
  std::string writerError;
  if (!file.inPlace()) {
    if (!write(file.temporaryPath(), writerError)) {
      error = writerError.empty() ? "cannot write '" + target + "'" : writerError;
      return false;
    }
    return file.commit(error);
  }
  // A device or pipe cannot be reopened by name safely: write a whole file aside, then
  // copy it in.
  if (!scratch.make(error)) return false;
  static int staged = 0;
  std::string extension = target == "-" ? "" : fs::path(target).extension().string();
  if (extension.empty()) extension = defaultExtension;
  const std::string aside =
      scratch.file("output-" + std::to_string(staged++) + extension.substr(0, 16));
  bool ok = write(aside, writerError);
  if (!ok) error = writerError.empty() ? "cannot write '" + target + "'" : writerError;
  const int in = ok ? ::open(aside.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (ok && in < 0) {
    error = "cannot write '" + target + "'";
    ok = false;
  }
  int readCode = 0;
  ok = ok && copyInto(in, file, readCode, error);
  if (readCode != 0) error = cannotWrite(target, readCode);
  if (in >= 0) close(in);
  unlink(aside.c_str());
  return ok && file.commit(error);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  const bool firstExists = stat(a.c_str(), &first) == 0;
  const bool secondExists = stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  if (firstExists || secondExists) return false;
  std::error_code ec;
  const fs::path left = fs::weakly_canonical(fs::absolute(resolveLinks(a), ec), ec);
  const fs::path right = fs::weakly_canonical(fs::absolute(resolveLinks(b), ec), ec);
  return left.lexically_normal() == right.lexically_normal();
}

bool checkOutputsSpareInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs, std::string& error) {
  for (const std::string& output : outputs) {
    if (output.empty() || output == "-") continue;
    struct stat status {};
    if (stat(output.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) continue;
    for (const std::string& input : inputs) {
      if (input.empty() || input == "-" || !sameFile(output, input)) continue;
      error = "'" + output + "' is both an input and an output; nothing written";
      return false;
    }
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
