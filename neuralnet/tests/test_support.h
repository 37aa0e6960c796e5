// Helpers shared by the vadov tests: a scratch folder and whole-file access.
#ifndef QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_
#define QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "neuralnet/exception.h"

namespace vadov_test {

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vadov-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  int entryCount() const {
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(path_);
         it != std::filesystem::directory_iterator(); ++it) {
      ++count;
    }
    return count;
  }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message of the vadov::Exception that `body` throws; fails the test when it throws
// nothing.
template <typename Body>
std::string messageOf(Body body) {
  try {
    body();
  } catch (const vadov::Exception& e) {
    return e.getMessage();
  }
  ADD_FAILURE() << "no vadov::Exception thrown";
  return std::string();
}

}  // namespace vadov_test

#endif  // QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_
