/*
 * Settles which file the decoder opens for a page argument, then decodes it. Staging comes first:
 * it passes a regular file through by its own path and copies the bytes of a stream to a scratch
 * file. The two loaders take the staged path, but report errors under the argument the user typed.
 */
#include "cli/page_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/file_checks.h"
#include "cli/output_file.h"
#include "image/page_images.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// Larger than any page image the codec accepts (an uncompressed 32-bit image at its pixel
// cap is 256 MB), so /dev/zero ends with a message instead of eating the memory.
constexpr std::size_t kMaxStreamBytes = (std::size_t{1} << 28) + (std::size_t{1} << 20);

// Reads until end of file. The limit is checked after each append, so `bytes` may pass it by at
// most one buffer, which the reservation allows for.
bool readStream(int fd, const std::string& name, std::string& bytes, std::string& error) {
  char buffer[1 << 16];
  // Reserved once (memory is taken only as it is filled), so growing never doubles it.
  bytes.reserve(kMaxStreamBytes + sizeof buffer);
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A signal arriving before any data is no failure; the read is tried again.
      if (errno == EINTR) continue;
      error = "cannot read " + name + ": " + std::strerror(errno);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxStreamBytes) {
      error = name + " is larger than any page image";
      return false;
    }
  }
  if (bytes.empty()) {
    error = name + " is empty";
    return false;
  }
  return true;
}

}  // namespace

std::string pageDisplayName(const std::string& argument) {
  return argument == "-" ? "standard input" : "'" + argument + "'";
}

// Only the last extension goes: `scans/a.tar.gz` gives `a.tar`. A path ending in a slash has no
// stem and gives `page`.
std::string pageFileStem(const std::string& argument) {
  if (argument == "-") return "stdin";
  const std::string stem = fs::path(argument).stem().string();
  return stem.empty() ? "page" : stem;
}

bool stagePageInput(const std::string& argument, int index, PrivateTempDir& scratch,
                    std::string& path, std::string& error) {
  error = inputProblem(argument, "page");
  if (!error.empty()) return false;
  struct stat status {};
  if (argument != "-" && stat(argument.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    path = argument;
    return true;
  }
  const std::string name = argument == "-" ? "standard input" : "page '" + argument + "'";
  const int fd = argument == "-" ? STDIN_FILENO : ::open(argument.c_str(), O_RDONLY);
  if (fd < 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  const bool read = readStream(fd, name, bytes, error);
  // Standard input is not this function's to close.
  if (fd != STDIN_FILENO) ::close(fd);
  // The private folder is asked for only once the whole stream has been read.
  if (!read || !scratch.make(error)) return false;
  path = scratch.file("input-" + std::to_string(index));
  return writeOutputBytes(path, bytes, error);
}

// Gives exactly one image on success; on failure `pages` is left empty.
bool loadPageImages(const std::string& argument, const std::string& path,
                    std::vector<std::unique_ptr<CImage>>& pages, std::string& error) {
  pages.clear();
  auto page = std::make_unique<CImage>();
  if (!page->Load(path.c_str())) {
    error = notAnImage(argument);
    return false;
  }
  pages.push_back(std::move(page));
  return true;
}

bool loadGreyPages(const std::string& argument, const std::string& path,
                   std::vector<GreyImage>& pages, std::string& error) {
  // Qualified to reach the image library's function, not the one of the same name above.
  const bool loaded = quillmark::loadPageImages(path, pages);
  if (!loaded) error = notAnImage(argument);
  return loaded;
}

}  // namespace cli
}  // namespace quillmark
