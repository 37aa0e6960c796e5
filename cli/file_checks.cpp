/*
 * Finds out early whether files can be used, so that a command can stop with a clear message. The
 * two problem functions return that message, or an empty string when they find nothing wrong, and
 * let "-" through unchecked. makeFolder acts first and works out the reason only after a failure.
 */
#include "cli/file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& path) {
  return "'" + path + "'";
}

// The folder a new file at `path` goes into.
fs::path folderOf(const std::string& path) {
  // A bare name such as "out.txt" has an empty parent, which stands for the current folder.
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::string inputProblem(const std::string& path, const std::string& what) {
  if (path == "-") return "";
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    // ENOTDIR comes from a path such as "a.txt/b" where a.txt is a file; it too is reported as
    // missing.
    if (errno == ENOENT || errno == ENOTDIR) return what + " " + quoted(path) + " does not exist";
    return "cannot read " + what + " " + quoted(path) + ": " + std::strerror(errno);
  }
  if (S_ISDIR(status.st_mode)) return what + " " + quoted(path) + " is a folder, not a file";
  if (access(path.c_str(), R_OK) != 0) {
    return "cannot read " + what + " " + quoted(path) + ": " + std::strerror(errno);
  }
  // Only a regular file is judged by its size, since a pipe or device can report 0 and still
  // deliver data.
  if (S_ISREG(status.st_mode) && status.st_size == 0) {
    return what + " " + quoted(path) + " is empty";
  }
  return "";
}

std::string outputProblem(const std::string& path, const std::string& what) {
  if (path == "-") return "";
  if (path.empty()) return "no file name for the " + what;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return "cannot write " + what + " " + quoted(path) + ": a folder";
    if (!S_ISREG(status.st_mode)) return "";  // /dev/stdout, a pipe: written in place
  }
  // A missing file and an existing regular one both come here, and both are judged by their
  // folder.
  const fs::path folder = folderOf(path);
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    return "cannot write " + what + " " + quoted(path) + ": no folder " + quoted(folder.string());
  }
  if (!fs::is_directory(folder, ec)) {
    return "cannot write " + what + " " + quoted(path) + ": " + quoted(folder.string()) +
           " is not a folder";
  }
  if (access(folder.c_str(), W_OK) != 0) {
    return "cannot write " + what + " " + quoted(path) + ": " + std::strerror(errno);
  }
  return "";
}

bool makeFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  // Made first and looked at after, so that runs making the same folder at once agree.
  if (fs::create_directory(path, ec) || fs::is_directory(path)) return true;
  // Kept because the calls below overwrite `ec`, while the last message needs the reason the
  // creation failed.
  const std::error_code cause = ec;
  if (fs::exists(path, ec)) {
    error = "cannot make folder " + quoted(path) + ": a file of that name exists";
    return false;
  }
  fs::path folder = path;
  // For "a/b/" parent_path first gives "a/b", so the next step finds the real parent "a" and not
  // the folder that could not be made.
  if (!folder.has_filename()) folder = folder.parent_path();  // "samples/"
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    error = "cannot make folder " + quoted(path) + ": no folder " + quoted(parent.string());
    return false;
  }
  error = "cannot make folder " + quoted(path) + ": " + cause.message();
  return false;
}

std::string notAnImage(const std::string& name) {
  const std::string what = name == "-" ? "standard input" : "page " + quoted(name);
  return what + " is not an image the tool reads (BMP, PNG, PNM, TIFF, JPEG, GIF, WebP, JPEG 2000)";
}

}  // namespace cli
}  // namespace quillmark
