/*
 * Holds what subcommands do before their own work: answer help or a bad command line, and read
 * text files within fixed bounds. The message writers return the exit status, so a caller can
 * report and return in one statement. readTextFile goes from a check of the path to one of the
 * open file, then reads, then checks the lines.
 */
#include "cli/command_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/file_checks.h"

namespace quillmark {
namespace cli {

int failure(std::ostream& err, const char* command, const std::string& message) {
  err << "quillmark " << command << ": " << message << "\n";
  return kExitFailure;
}

int usageError(std::ostream& err, const char* command, const std::string& message) {
  err << "quillmark " << command << ": " << message << " (try 'quillmark " << command
      << " --help')\n";
  return kExitUsage;
}

bool parseCommand(const char* command, const std::vector<std::string>& args,
                  const std::vector<OptionSpec>& specs, const char* help, std::ostream& out,
                  std::ostream& err, ParsedArguments& parsed, int& status) {
  std::string error;
  // Help is looked for before parsing, so "--bogus --help" prints the help and not an error.
  if (asksForHelp(args, specs)) {
    out << help;
    status = kExitOk;
    return false;
  }
  if (!parseArguments(args, specs, parsed, error)) {
    status = usageError(err, command, error);
    return false;
  }
  if (parsed.has("--help")) {
    out << help;
    status = kExitOk;
    return false;
  }
  return true;
}

namespace {

bool regularFile(const std::string& path, const struct stat& status, std::string& error) {
  if (S_ISREG(status.st_mode)) return true;
  error = "cannot read '" + path +
          "': " + (S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
  return false;
}

}  // namespace

bool refuseNonRegular(const std::string& path, std::string& error) {
  // stat does not open the file, so a FIFO cannot block this check.
  struct stat status {};
  return stat(path.c_str(), &status) != 0 || regularFile(path, status, error);
}

// `text` is assigned only at the very end; on any failure it keeps what it held.
bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  error = inputProblem(path, "text file");
  if (!error.empty()) return false;
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  // The type is checked again on the open descriptor, because the path may have come to name
  // something else since inputProblem looked.
  bool ok = fstat(fd, &status) == 0 && regularFile(path, status, error);
  const std::string tooLarge =
      "'" + path + "' is larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MB";
  // A file of exactly 16 MB passes; a larger one is refused before any of it is read.
  if (ok && status.st_size > kMaxTextFileBytes) {
    error = tooLarge;
    ok = false;
  }
  std::string bytes;
  char buffer[1 << 16];
  // Errors clear `ok` instead of returning, so that close(fd) is reached on each way out of the
  // loop.
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read '" + path + "': " + std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (bytes.size() + static_cast<std::size_t>(got) >
               static_cast<std::size_t>(kMaxTextFileBytes)) {
      error = tooLarge;  // it grew while we read
      ok = false;
    } else {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  if (!ok) return false;
  // Walks the lines without copying them; a last line with no newline is ended at the end of the
  // text and measured like the others.
  std::size_t lineStart = 0, lineNumber = 1;
  for (std::size_t end = bytes.find('\n'); lineStart <= bytes.size();
       end = bytes.find('\n', lineStart)) {
    if (end == std::string::npos) end = bytes.size();
    if (end - lineStart > kMaxTextLineBytes) {
      error = "line " + std::to_string(lineNumber) + " of '" + path + "' is longer than " +
              std::to_string(kMaxTextLineBytes) + " bytes";
      return false;
    }
    lineStart = end + 1;
    if (++lineNumber > kMaxTextLines && lineStart < bytes.size()) {
      error = "'" + path + "' has more than " + std::to_string(kMaxTextLines) + " lines";
      return false;
    }
  }
  text = std::move(bytes);
  return true;
}

}  // namespace cli
}  // namespace quillmark
