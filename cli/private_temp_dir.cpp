/*
 * Makes a uniquely named scratch folder when first asked and deletes it with its contents when the
 * object goes. An empty stored path means no folder exists yet, and both the destructor and make
 * test for that.
 */
#include "cli/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quillmark {
namespace cli {

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);  // symlinks inside are removed, not followed
}

bool PrivateTempDir::make(std::string& error) {
  if (!path_.empty()) return true;
  const char* root = std::getenv("TMPDIR");
  std::string base = root != nullptr && root[0] != '\0' ? root : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string pattern = base + "/quillmark-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer with its
  // own terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  SignalBlock block;  // registered as soon as it exists
  if (mkdtemp(name.data()) == nullptr) {
    error = "cannot make a temporary folder in '" + base + "': " + std::strerror(errno);
    return false;
  }
  path_ = name.data();
  registration_ = CleanupRegistration(path_, true);
  return true;
}

std::string PrivateTempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

}  // namespace cli
}  // namespace quillmark
