// Helpers shared by the vadov tests: a scratch folder and whole-file access.
#ifndef QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_
#define QUILLMARK_NEURALNET_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "neuralnet/exception.h"
#include "tests/support/temp_folder.h"

namespace vadov_test {

using ScratchDir = quillmark::testing_support::TempFolder;
using quillmark::testing_support::readFile;
using quillmark::testing_support::writeFile;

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
