/*
 * Holds a failure's text as its own copy.
 */
#include "neuralnet/exception.h"

namespace vadov {

// Null becomes empty text, since std::string cannot take null.
Exception::Exception(const char* message) : message_(message ? message : "") {}

Exception::Exception(const std::string& message) : message_(message) {}

std::string Exception::getMessage() const {
  return message_;
}

// The pointer is valid no longer than this exception.
const char* Exception::what() const noexcept {
  return message_.c_str();
}

}  // namespace vadov
